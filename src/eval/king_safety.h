// King safety: pawn shelter and pawn storm around each king, the castling
// prospects, and the enemy pieces that reach the squares around the king.
// Also owns the king-zone offset lists, built at compile time.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>

#include "board/attack.h"
#include "board/board.h"
#include "eval/weights.h"

struct material_entry;

// Larger of the file and rank distances of two squares, indexed by their
// difference on the 16x16 board + DELTA_OFFSET.
extern const std::array<int8_t, DELTA_SIZE> king_distance_table;

inline int king_distance(int a, int b) {
    assert(a - b >= -DELTA_OFFSET && a - b <= DELTA_OFFSET);
    return king_distance_table[a - b + DELTA_OFFSET];
}

// The king-zone list (at most two offsets) for an attacking kind (0 knight,
// 1 bishop, 2 rook, 3 queen) and a difference king - piece in -DELTA_OFFSET..DELTA_OFFSET:
// unused entries are 0.
const int32_t *king_zone_offsets(int kind_index, int difference);

// Adds (White's value - Black's) x king-safety weight / 256 to the opening value.
void eval_king_safety(const board *b, const material_entry *me, const eval_weights &weights,
                      int32_t *opening);

// Shelter plus storm of colour's king if it stood on square.
int32_t king_shelter_at(const board *b, int square, int colour);

// Does the piece (code) on piece_square reach the zone of the king on king_square?
bool piece_attacks_king_zone(const board *b, int piece, int piece_square, int king_square);
