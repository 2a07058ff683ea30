// Making and taking back moves and the null move (the draw rules over the key history are rules.h's).
#pragma once

#include <cstddef>

#include "board/board.h"
#include "board/key.h"
#include "board/move.h"

// The board's fields from side_to_move to material_key (turn, rights, clocks, sums, keys) lie
// together: making a move saves them as one block and taking it back copies them back.
constexpr std::size_t BOARD_STATE_BEGIN = offsetof(board, side_to_move);
constexpr std::size_t BOARD_STATE_SIZE = offsetof(board, material_key) + sizeof(hash_key) - BOARD_STATE_BEGIN;
static_assert(BOARD_STATE_SIZE == 7 * sizeof(int32_t) + 3 * sizeof(hash_key),
              "the saved fields lie together");

struct undo_info {
    alignas(8) unsigned char state[BOARD_STATE_SIZE];
    int32_t captured_piece; // EMPTY when the move took nothing
    int32_t captured_slot;
    int32_t mover_slot;
};

// Castling rights kept by a move from or to each cell.
extern const std::array<int32_t, 256> castle_mask;

void board_play_move(board *b, move m, undo_info *undo);
// The position key board_play_move would give, without playing the move: known this early, the
// child's table entry can be fetched while the move is still being weighed.
hash_key board_key_after_castle(const board *b, move m);
inline hash_key board_key_after(const board *b, move m) {
    const int from = move_from(m), to = move_to(m), kind = move_kind(m);
    if (kind == MOVE_CASTLE) return board_key_after_castle(b, m);
    const int x = b->cell[from];
    const int c = b->side_to_move;
    const int rights = b->castling & b->castle_keep[from] & b->castle_keep[to];
    hash_key key = b->position_key ^ random_table[KEY_WHITE_TO_MOVE] ^ castle_key[b->castling ^ rights];
    if (b->en_passant != 0) key ^= key_en_passant(b->en_passant);
    if (piece_is_pawn(x) && (to - from == 32 || to - from == -32) &&
        (b->cell[to - 1] == pawn_code[c ^ 1] || b->cell[to + 1] == pawn_code[c ^ 1]))
        key ^= key_en_passant((from + to) / 2);
    const int victim_square = kind == MOVE_EN_PASSANT ? to ^ 0x10 : to;
    const int victim = b->cell[victim_square];
    if (victim != EMPTY) key ^= piece_key_cell[piece_to_kind12[victim]][victim_square];
    const int arriving = kind == MOVE_PROMOTION ? move_promotion_piece(m) : x;
    return key ^ piece_key_cell[piece_to_kind12[x]][from] ^ piece_key_cell[piece_to_kind12[arriving]][to];
}
void board_take_back(board *b, move m, const undo_info *undo);
void board_play_null(board *b, undo_info *undo);
// The position key board_play_null would give.
inline hash_key board_key_after_null(const board *b) {
    const hash_key key = b->position_key ^ random_table[KEY_WHITE_TO_MOVE];
    return b->en_passant != 0 ? key ^ key_en_passant(b->en_passant) : key;
}
void board_take_back_null(board *b, const undo_info *undo);
