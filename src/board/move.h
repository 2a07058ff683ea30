// Move encoding (16 bits: to 0-5, from 6-11, promotion piece 12-13, kind 14-15) and the
// conversion between moves, squares and coordinate text.
#pragma once

#include <cassert>
#include <cstdint>

#include "board/board.h"

using move = uint16_t;

constexpr move MOVE_NONE = 0;
constexpr move MOVE_NULL = 11;
constexpr int MOVE_CASTLE = 0x4000;
constexpr int MOVE_PROMOTION = 0x8000;
constexpr int MOVE_EN_PASSANT = 0xC000;
constexpr int MOVE_KIND_MASK = 0xC000;
// Promotion field values (bits 12-13) already shifted into place.
constexpr int MOVE_PROMOTE_KNIGHT = 0x0000;
constexpr int MOVE_PROMOTE_BISHOP = 0x1000;
constexpr int MOVE_PROMOTE_ROOK = 0x2000;
constexpr int MOVE_PROMOTE_QUEEN = 0x3000;

// Builds a move from two mailbox squares and the kind and promotion bits.
inline move move_make(int from, int to, int flags = 0) {
    assert(square_is_playing(from) && square_is_playing(to));
    return static_cast<move>(flags | (square_to_64[from] << 6) | square_to_64[to]);
}
inline int move_from(move m) {
    return square_from_64[(m >> 6) & 63];
}
inline int move_to(move m) {
    return square_from_64[m & 63];
}
// The kind bits in place: 0, MOVE_CASTLE, MOVE_PROMOTION or MOVE_EN_PASSANT.
inline int move_kind(move m) {
    return m & MOVE_KIND_MASK;
}

// Piece code of a promotion: kind from bits 12-13, colour from the rank of the to-square.
inline int move_promotion_piece(move m) {
    assert(move_kind(m) == MOVE_PROMOTION);
    static constexpr int kinds[4] = {FLAG_KNIGHT, FLAG_DIAGONAL, FLAG_STRAIGHT, FLAG_SLIDER};
    return kinds[(m >> 12) & 3] | ((m & 63) >= 56 ? FLAG_WHITE : FLAG_BLACK);
}

inline bool move_valid(int value) {
    return value > 0 && value < 0x10000 && value != MOVE_NULL;
}

// from * 256 + to * 4 + promotion piece: orders moves by from, to, then promotion.
inline int move_order_code(move m) {
    return ((m & 0xFFF) << 2) | ((m >> 12) & 3);
}

bool square_write_text(int square, char *buffer, int size);
bool move_write_text(move m, char *buffer, int size);
move move_read_text(const char *text, const board *b);
