// The piece-square table: an opening and an endgame value for every kind12 on every square,
// from White's point of view, scaled by three percentage weights.
#pragma once

#include <cstdint>

constexpr int PSQ_OPENING = 0;
constexpr int PSQ_ENDGAME = 1;

// Indexed by kind12, 64-square index (a1 = 0) and phase. Read-only outside piece_square_build,
// which runs only while no search does.
extern const int16_t (&piece_square_table)[12][64][2];
// The same values indexed by kind12, mailbox square and phase (0 off the board), rebuilt with
// piece_square_table: making a move reads it without translating squares, and the two phases of
// an entry as one pair of 32-bit values, which the two sums take in one vector step.
extern const int32_t (&piece_square_cell)[12][256][2];

// Fixed-point weight of a percentage: (percent * 256 + 50) / 100, 256 meaning 100 %.
int64_t piece_square_weight(int percent);
// Rebuilds the table from fixed-point weights (256 = 100 %).
void piece_square_build(int64_t activity_weight, int64_t king_safety_weight, int64_t pawn_structure_weight);
