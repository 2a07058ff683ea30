// Position, pawn and material keys: the fixed random table, the castling key table, the single
// key terms used for incremental updates and the from-scratch computations.
#pragma once

#include <cassert>

#include "board/board.h"

constexpr int RANDOM_TABLE_SIZE = 781;
constexpr int KEY_CASTLE_BASE = 768;
constexpr int KEY_EN_PASSANT_BASE = 768; // plus the column index, so 772 + file
constexpr int KEY_WHITE_TO_MOVE = 780;

extern const hash_key random_table[RANDOM_TABLE_SIZE];
// The key of each set of castling rights: the XOR of its rights' values.
extern const std::array<hash_key, 16> castle_key;

hash_key key_compute(const board *b);
hash_key pawn_key_compute(const board *b);
hash_key material_key_compute(const board *b);

// key_piece's terms indexed by kind12 and mailbox square (0 off the board), for making moves.
extern const std::array<std::array<hash_key, 256>, 12> piece_key_cell;

// Key of the man with code `code` on mailbox square `sq`.
inline hash_key key_piece(int code, int sq) {
    assert(piece_to_kind12[code] >= 0 && square_is_playing(sq));
    return random_table[64 * (piece_to_kind12[code] ^ 1) + square_to_64[sq]];
}
// Key of an en-passant square (only its file matters).
inline hash_key key_en_passant(int sq) {
    assert(square_is_playing(sq));
    return random_table[KEY_EN_PASSANT_BASE + (sq & 15)];
}
inline hash_key key_side(int colour) {
    return colour == WHITE ? random_table[KEY_WHITE_TO_MOVE] : 0;
}
// Material-key entry of the (n+1)-th man of kind12 `kind`.
inline hash_key key_material(int kind, int n) {
    assert(kind >= 0 && kind < 12 && n >= 0 && n < 16); // else another kind's entry
    return random_table[16 * kind + n];
}
