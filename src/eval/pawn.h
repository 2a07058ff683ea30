// Pawn structure: doubled, isolated, backward, connected and candidate pawns,
// the facts about the pawns that later terms read (passed files, second-rank
// pawns, single-file pawns), the per-thread pawn table that caches them, and
// the 8-bit rank-mask tables the pawn, passed-pawn and king-safety code use.
//
// Masks are in the relative form of board::pawn_rank_bits: bit 0 is the
// colour's own first rank. The rank tables are indexed by the board's row
// number (4 = first rank .. 11 = eighth rank), and first_bit / last_bit give
// row numbers too, so their results index the rank tables directly. When a
// mask holds files (bit 0 = file a), the same tables work with column numbers.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>

#include "board/board.h"
#include "eval/cache.h"
#include "eval/weights.h"

// Rank-mask tables (rank_bit is declared in board.h). Entries outside rows 4..11 are 0.
extern const std::array<int32_t, 16> ranks_below;       // ranks < r
extern const std::array<int32_t, 16> ranks_at_or_below; // ranks <= r
extern const std::array<int32_t, 16> ranks_above;       // ranks > r
extern const std::array<int32_t, 16> ranks_at_or_above; // ranks >= r
extern const std::array<int32_t, 16> ranks_ahead_1;     // the next rank above r (if any)
extern const std::array<int32_t, 16> ranks_ahead_2;     // the next two ranks above r (those that exist)
extern const std::array<int32_t, 16> ranks_ahead_3;     // the next three ranks above r (those that exist)
extern const std::array<int32_t, 256> first_bit;        // row of the lowest set bit; 11 for the empty mask
extern const std::array<int32_t, 256> last_bit;         // row of the highest set bit; 4 for the empty mask
extern const std::array<int32_t, 256> bit_count;        // number of set bits
extern const std::array<int32_t, 256> bit_reverse; // bit k <-> bit 7 - k: the other colour's view of a mask

// Bonus tables, indexed by relative row (4..11) or column (4..11).
extern const std::array<int32_t, 16> passer_rank_factor;
extern const std::array<int32_t, 16> connected_rank_bonus;
extern const std::array<int32_t, 16> connected_file_bonus;

// min + ((max - min) * passer_rank_factor[row] + 128) / 256.
inline int32_t rank_bonus(int32_t min, int32_t max, int row) {
    assert(row >= 0 && row < 16);
    return min + ((max - min) * passer_rank_factor[row] + 128) / 256;
}

// One cached result; 16 bytes, copied as a whole.
struct pawn_entry {
    uint32_t lock;   // high 32 bits of the pawn key
    int16_t opening; // White's view, after the pawn-structure weight
    int16_t endgame;
    uint8_t second_rank_flags[2];  // 1 when the side has a pawn on its own second rank
    uint8_t passed_files[2];       // files (bit 0 = a) holding the side's passed pawns
    uint8_t single_file_square[2]; // see pawn.cpp; relative row * 16 + column, or 0
    uint8_t unused[2];
};
static_assert(sizeof(pawn_entry) == 16);

constexpr uint32_t PAWN_TABLE_SIZE = 16384;
using pawn_cache = eval_key_cache<pawn_entry, PAWN_TABLE_SIZE>;

// The entry for the board's pawns, from the cache or computed.
void pawn_probe(pawn_entry *out, const board *b, pawn_cache &cache, const eval_weights &weights);

// The entry for the board's pawns, computed afresh; lock is left 0.
void pawn_compute(pawn_entry *out, const board *b, const eval_weights &weights);
