// Making and taking back moves and the null move, with incremental lists, counters, piece-square
// sums, keys and the key history (which the draw rules of rules.cpp read).
#include "board/make_move.h"

#include "board/key.h"
#include "board/lines.h"
#include "board/piece_square.h"

#include <cassert>
#include <cstring>

// The key history is a ring of HISTORY_SIZE slots: the key pushed as the n-th entry lives in slot
// n % HISTORY_SIZE, so a game of any length never writes past the array (pushing costs one AND).
// The draw test looks back at most 99 plies, and those keys are always among the last
// HISTORY_SIZE pushed; only taking back more than HISTORY_SIZE - 100 plies after the ring wrapped
// could meet overwritten slots, far beyond any search depth. history_len counts every push: it
// starts at most at HISTORY_SIZE and grows by one per move of a command's list, so it cannot
// overflow.

constexpr std::array<int32_t, 256> castle_mask = board_table_from<int32_t, 256>([](int sq) {
    switch (sq) {
    case SQ_E1:
        return CASTLE_ALL & ~(CASTLE_WHITE_KING | CASTLE_WHITE_QUEEN);
    case SQ_H1:
        return CASTLE_ALL & ~CASTLE_WHITE_KING;
    case SQ_A1:
        return CASTLE_ALL & ~CASTLE_WHITE_QUEEN;
    case SQ_E8:
        return CASTLE_ALL & ~(CASTLE_BLACK_KING | CASTLE_BLACK_QUEEN);
    case SQ_H8:
        return CASTLE_ALL & ~CASTLE_BLACK_KING;
    case SQ_A8:
        return CASTLE_ALL & ~CASTLE_BLACK_QUEEN;
    default:
        return CASTLE_ALL;
    }
});

static inline void save_state(const board *b, undo_info *undo) {
    std::memcpy(undo->state, reinterpret_cast<const unsigned char *>(b) + BOARD_STATE_BEGIN,
                BOARD_STATE_SIZE);
}
static inline void restore_state(board *b, const undo_info *undo) {
    std::memcpy(reinterpret_cast<unsigned char *>(b) + BOARD_STATE_BEGIN, undo->state, BOARD_STATE_SIZE);
}

static inline int psq_value(int kind, int sq, int phase) {
    return piece_square_cell[kind][sq][phase];
}

// Removes entry `slot` of a list, shifting the later entries down so the order is kept.
static inline void list_remove(board *b, int32_t *list, int32_t *count, int slot) {
    int last = --*count;
    for (int i = slot; i < last; i++) {
        int sq = list[i + 1];
        list[i] = sq;
        b->list_slot[sq] = i;
    }
    list[last] = 0;
}

// Inserts `sq` at entry `slot` of a list, shifting the later entries up.
static inline void list_insert(board *b, int32_t *list, int32_t *count, int slot, int sq) {
    int n = (*count)++;
    for (int i = n; i > slot; i--) {
        int s = list[i - 1];
        list[i] = s;
        b->list_slot[s] = i;
    }
    list[slot] = sq;
    b->list_slot[sq] = slot;
    list[n + 1] = 0; // the lists are longer than their largest count (32 > 16, 16 > 8)
}

static inline void toggle_rank_bit(board *b, int colour, int sq) {
    b->pawn_rank_bits[colour][sq & 15] ^= rank_bit[square_relative_row(sq, colour)];
}

// Takes man `code` of `colour` off `sq`, updating lists, counters, sums and keys; the caller
// updates the line occupancy (a capture's square stays occupied).
static inline void remove_man(board *b, int colour, int code, int sq) {
    int kind = piece_to_kind12[code];
    int slot = b->list_slot[sq];
    b->cell[sq] = EMPTY;
    b->list_slot[sq] = -1;
    hash_key term = piece_key_cell[kind][sq];
    if (piece_is_pawn(code)) {
        list_remove(b, b->pawn_list[colour], &b->pawn_count[colour], slot);
        toggle_rank_bit(b, colour, sq);
        b->pawn_key ^= term;
    } else {
        list_remove(b, b->piece_list[colour], &b->piece_count[colour], slot);
    }
    b->men_count--;
    int left = --b->kind_count[kind];
    b->psq_opening -= psq_value(kind, sq, PSQ_OPENING);
    b->psq_endgame -= psq_value(kind, sq, PSQ_ENDGAME);
    b->position_key ^= term;
    b->material_key ^= key_material(kind, left);
}

// Moves the man on `from` to the empty `to`, keeping its list index; lines as for remove_man.
static inline void shift_man(board *b, int colour, int code, int from, int to) {
    int kind = piece_to_kind12[code];
    int slot = b->list_slot[from];
    b->cell[from] = EMPTY;
    b->list_slot[from] = -1;
    b->cell[to] = code;
    b->list_slot[to] = slot;
    hash_key term = piece_key_cell[kind][from] ^ piece_key_cell[kind][to];
    if (piece_is_pawn(code)) {
        b->pawn_list[colour][slot] = to;
        toggle_rank_bit(b, colour, from);
        toggle_rank_bit(b, colour, to);
        b->pawn_key ^= term;
    } else {
        b->piece_list[colour][slot] = to;
    }
    b->psq_opening += psq_value(kind, to, PSQ_OPENING) - psq_value(kind, from, PSQ_OPENING);
    b->psq_endgame += psq_value(kind, to, PSQ_ENDGAME) - psq_value(kind, from, PSQ_ENDGAME);
    b->position_key ^= term;
}

// Moves a man back without touching sums or keys (they are restored from the undo record) or
// lines.
static inline void unshift_man(board *b, int colour, int from, int to) {
    int code = b->cell[to];
    int slot = b->list_slot[to];
    b->cell[to] = EMPTY;
    b->list_slot[to] = -1;
    b->cell[from] = code;
    b->list_slot[from] = slot;
    if (piece_is_pawn(code)) {
        b->pawn_list[colour][slot] = from;
        toggle_rank_bit(b, colour, to);
        toggle_rank_bit(b, colour, from);
    } else {
        b->piece_list[colour][slot] = from;
    }
}

// The four squares of a castling move. In the usual encoding `to` is the king's destination, in
// chess960's the square of the rook it takes; either way the side is that of `to` from `from`.
struct castle_squares {
    int king_from, king_to, rook_from, rook_to;
};

static inline castle_squares castle_squares_of(const board *b, int from, int to) {
    const int rank_start = (from & 0xF0) + 4; // the a-file square of the king's rank
    const bool queen_side = to < from;
    const int colour = rank_start == SQ_A1 ? WHITE : BLACK;
    const int rook_from = b->castle_rook_from[castle_index(colour, queen_side)];
    return {from, rank_start + (queen_side ? 2 : 6), rook_from, rank_start + (queen_side ? 3 : 5)};
}

// Takes a man off `sq` for a castling, keeping its list index aside.
static inline int lift_man(board *b, int sq, int *code) {
    const int slot = b->list_slot[sq];
    *code = b->cell[sq];
    b->cell[sq] = EMPTY;
    b->list_slot[sq] = -1;
    board_lines_clear(b, sq);
    return slot;
}

// Puts a lifted man of `colour` on `sq` under its old list index.
static inline void drop_man(board *b, int colour, int code, int slot, int sq) {
    b->cell[sq] = code;
    b->list_slot[sq] = slot;
    b->piece_list[colour][slot] = sq;
    board_lines_set(b, sq);
}

// Moves king and rook together: either may stand on the other's destination, so both are lifted
// before either is put down. Sums and keys as for two moves. Castling and promotion are rare and
// kept out of line, so that the common moves need fewer registers.
[[gnu::noinline]] static void castle_play(board *b, int colour, const castle_squares &s) {
    int king, rook;
    const int king_slot = lift_man(b, s.king_from, &king);
    const int rook_slot = lift_man(b, s.rook_from, &rook);
    drop_man(b, colour, king, king_slot, s.king_to);
    drop_man(b, colour, rook, rook_slot, s.rook_to);
    const int kk = piece_to_kind12[king], rk = piece_to_kind12[rook];
    b->psq_opening += psq_value(kk, s.king_to, PSQ_OPENING) - psq_value(kk, s.king_from, PSQ_OPENING);
    b->psq_endgame += psq_value(kk, s.king_to, PSQ_ENDGAME) - psq_value(kk, s.king_from, PSQ_ENDGAME);
    b->psq_opening += psq_value(rk, s.rook_to, PSQ_OPENING) - psq_value(rk, s.rook_from, PSQ_OPENING);
    b->psq_endgame += psq_value(rk, s.rook_to, PSQ_ENDGAME) - psq_value(rk, s.rook_from, PSQ_ENDGAME);
    b->position_key ^= key_piece(king, s.king_from) ^ key_piece(king, s.king_to) ^
                       key_piece(rook, s.rook_from) ^ key_piece(rook, s.rook_to);
}

// The take-back of castle_play, then the saved fields (sums and keys among them) copied back.
[[gnu::noinline]] static void castle_take_back(board *b, int colour, int from, int to,
                                               const undo_info *undo) {
    const castle_squares s = castle_squares_of(b, from, to);
    int king, rook;
    const int king_slot = lift_man(b, s.king_to, &king);
    const int rook_slot = lift_man(b, s.rook_to, &rook);
    drop_man(b, colour, king, king_slot, s.king_from);
    drop_man(b, colour, rook, rook_slot, s.rook_from);
    restore_state(b, undo);
}

// The pawn on `from` leaves the pawns and the piece it becomes joins the pieces on `to`, after the
// own men of its value or more, so that the list stays in order.
[[gnu::noinline]] static void promotion_play(board *b, int c, move m, int from, int to, undo_info *undo) {
    undo->mover_slot = b->list_slot[from];
    remove_man(b, c, pawn_code[c], from);
    board_lines_clear(b, from);
    const int y = move_promotion_piece(m);
    int32_t *pieces = b->piece_list[c];
    int i = b->piece_count[c];
    while (i > 0 && b->cell[pieces[i - 1]] < y) i--;
    list_insert(b, pieces, &b->piece_count[c], i, to);
    b->cell[to] = y;
    board_lines_set(b, to);
    const int ky = piece_to_kind12[y];
    b->men_count++;
    int now = ++b->kind_count[ky];
    b->psq_opening += psq_value(ky, to, PSQ_OPENING);
    b->psq_endgame += psq_value(ky, to, PSQ_ENDGAME);
    b->position_key ^= key_piece(y, to);
    b->material_key ^= key_material(ky, now - 1);
}

// Puts the man the move took back on `sq` under its old list index (lines: the caller's).
static inline void put_back_victim(board *b, int them, int sq, const undo_info *undo) {
    const int v = undo->captured_piece;
    b->cell[sq] = v;
    if (piece_is_pawn(v)) {
        list_insert(b, b->pawn_list[them], &b->pawn_count[them], undo->captured_slot, sq);
        toggle_rank_bit(b, them, sq);
    } else {
        list_insert(b, b->piece_list[them], &b->piece_count[them], undo->captured_slot, sq);
    }
    b->men_count++;
    b->kind_count[piece_to_kind12[v]]++;
}

// The take-back of promotion_play and of its capture, then the saved fields copied back.
[[gnu::noinline]] static void promotion_take_back(board *b, int c, int from, int to, const undo_info *undo) {
    const int y = b->cell[to];
    b->cell[to] = EMPTY;
    board_lines_clear(b, to);
    list_remove(b, b->piece_list[c], &b->piece_count[c], b->list_slot[to]);
    b->list_slot[to] = -1;
    b->kind_count[piece_to_kind12[y]]--;
    b->cell[from] = pawn_code[c];
    board_lines_set(b, from);
    list_insert(b, b->pawn_list[c], &b->pawn_count[c], undo->mover_slot, from);
    toggle_rank_bit(b, c, from);
    b->kind_count[c]++; // the pawn kind12 of colour c is c
    if (undo->captured_piece != EMPTY) {
        put_back_victim(b, c ^ 1, to, undo);
        board_lines_set(b, to);
    }
    restore_state(b, undo);
}

void board_play_move(board *b, move m, undo_info *undo) {
    const int from = move_from(m), to = move_to(m), kind = move_kind(m);
    const int x = b->cell[from];
    const int c = b->side_to_move;
    assert(move_valid(m) && (x & (c + 1))); // a move of a man of the side to move

    save_state(b, undo);
    undo->captured_piece = EMPTY;

    b->key_history[b->history_len & HISTORY_MASK] = b->position_key;
    b->history_len++;

    b->position_key ^= random_table[KEY_WHITE_TO_MOVE];
    if (b->castling != 0) { // most of a game has no rights left
        const int rights = b->castling & b->castle_keep[from] & b->castle_keep[to];
        b->position_key ^= castle_key[b->castling ^ rights];
        b->castling = rights;
    }
    b->side_to_move = c ^ 1;

    if (b->en_passant != 0) {
        b->position_key ^= key_en_passant(b->en_passant);
        b->en_passant = 0;
    }

    if (piece_is_pawn(x)) {
        if ((to - from == 32 || to - from == -32) &&
            (b->cell[to - 1] == pawn_code[c ^ 1] || b->cell[to + 1] == pawn_code[c ^ 1])) {
            b->en_passant = (from + to) / 2;
            b->position_key ^= key_en_passant(b->en_passant);
        }
        b->halfmove_clock = 0;
    } else {
        b->halfmove_clock++;
    }

    // Before the capture: in chess960 `to` holds the own rook.
    if (kind == MOVE_CASTLE) {
        castle_play(b, c, castle_squares_of(b, from, to));
        return;
    }

    const int victim_square = kind == MOVE_EN_PASSANT ? to ^ 0x10 : to;
    const int victim = b->cell[victim_square];
    if (victim != EMPTY) {
        undo->captured_piece = victim;
        undo->captured_slot = b->list_slot[victim_square];
        remove_man(b, c ^ 1, victim, victim_square);
        b->halfmove_clock = 0;
    }

    if (kind == MOVE_PROMOTION) {
        promotion_play(b, c, m, from, to, undo);
        return;
    }

    shift_man(b, c, x, from, to);
    board_lines_clear(b, from);
    if (victim_square != to) board_lines_clear(b, victim_square);
    if (victim == EMPTY || victim_square != to) board_lines_set(b, to);
}

hash_key board_key_after_castle(const board *b, move m) {
    const int from = move_from(m), to = move_to(m);
    const int rights = b->castling & b->castle_keep[from] & b->castle_keep[to];
    hash_key key = b->position_key ^ random_table[KEY_WHITE_TO_MOVE] ^ castle_key[b->castling ^ rights];
    if (b->en_passant != 0) key ^= key_en_passant(b->en_passant);
    const castle_squares s = castle_squares_of(b, from, to);
    const int king = b->cell[s.king_from], rook = b->cell[s.rook_from];
    return key ^ key_piece(king, s.king_from) ^ key_piece(king, s.king_to) ^ key_piece(rook, s.rook_from) ^
           key_piece(rook, s.rook_to);
}

void board_take_back(board *b, move m, const undo_info *undo) {
    assert(move_valid(m));
    const int from = move_from(m), to = move_to(m), kind = move_kind(m);
    const int c = b->side_to_move ^ 1;

    if (kind == MOVE_CASTLE) return castle_take_back(b, c, from, to, undo);
    if (kind == MOVE_PROMOTION) return promotion_take_back(b, c, from, to, undo);
    unshift_man(b, c, from, to);
    board_lines_set(b, from);
    if (undo->captured_piece == EMPTY) {
        board_lines_clear(b, to);
    } else if (kind == MOVE_EN_PASSANT) {
        board_lines_clear(b, to);
        put_back_victim(b, c ^ 1, to ^ 0x10, undo);
        board_lines_set(b, to ^ 0x10);
    } else {
        put_back_victim(b, c ^ 1, to, undo);
    }
    restore_state(b, undo); // history_len too, one less than now
}

void board_play_null(board *b, undo_info *undo) {
    save_state(b, undo);

    b->key_history[b->history_len & HISTORY_MASK] = b->position_key;
    b->history_len++;

    b->side_to_move ^= 1;
    b->position_key ^= random_table[KEY_WHITE_TO_MOVE];
    if (b->en_passant != 0) {
        b->position_key ^= key_en_passant(b->en_passant);
        b->en_passant = 0;
    }
    b->halfmove_clock = 0;
}

void board_take_back_null(board *b, const undo_info *undo) {
    restore_state(b, undo);
}
