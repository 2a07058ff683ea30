// The evaluation's weights: one typed record, which each search thread's evaluation record carries
// (eval_cache::weights) and hands to every term, and the fixed-point arithmetic the weighted terms
// share.
#pragma once

#include <cstdint>

// Percentages are fixed-point factors with 256 meaning 100 %; margins and bonuses are centipawns.
struct eval_weights {
    int32_t material = 256;
    int32_t piece_activity = 256; // mobility and the other piece terms
    int32_t king_safety = 256;
    int32_t pawn_structure = 256;
    int32_t passed_pawns = 256;
    bool lazy_eval = true; // both lazy cut-offs
    int32_t lazy_margin = 200;
    int32_t lazy_mobility_margin = 125;
    int32_t exchange_bonus = 20;            // pieces outweigh the other side's while it has more pawns
    int32_t rook_pawn_endgame_penalty = 10; // the side with more pawns in a rook-against-rook ending

    bool operator==(const eval_weights &) const = default;
};

// A percentage as a fixed-point factor: (percent * 256 + 50) / 100, truncating toward zero; a
// result beyond the int32 range saturates.
int32_t eval_percent_weight(int32_t percent);

// value * weight / 256, truncating toward zero, saturated to the int32 range so that an extreme
// weight cannot overflow. Every weighted term uses it.
int32_t eval_apply_weight(int64_t value, int32_t weight);
