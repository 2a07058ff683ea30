// Move generation: the generators that fill a move_list for the side to move,
// each for one purpose and in a fixed order, and the small move_list operations.
#pragma once

#include <cstdint>

#include "board/attack.h"
#include "board/board.h"
#include "board/move.h"

// A move list nominally holds 256 moves, but positions the board accepts (up to
// sixteen men a side, say a king and fifteen queens) can have more, so the
// arrays are sized for the true maximum. A non-king man has at most 27 moves (a
// central queen; a pawn has at most 12: three targets times four promotions),
// the king 8 plus two castlings: 15 * 27 + 8 + 2 = 415 pseudo-legal moves. The
// quiet-check generator may list a pawn push twice, which adds at most 2. 512
// covers every generator with room to spare, so no generator tests the bound
// and no move is ever dropped.
constexpr int MOVE_LIST_CAPACITY = 512;

struct move_list {
    int32_t size;
    uint16_t move[MOVE_LIST_CAPACITY];
    int16_t value[MOVE_LIST_CAPACITY]; // ordering values, set by the search
};

void collect_legal_moves(move_list *list, const board *b);
void collect_moves(move_list *list, const board *b);
void collect_legal_evasions(move_list *list, const board *b, const checkers *r);
void collect_evasions(move_list *list, const board *b, const checkers *r);
bool evasion_exists(const board *b, const checkers *r);
void collect_captures(move_list *list, const board *b);
void collect_quiet_moves(move_list *list, const board *b);
// Plays and takes back castling moves to test their check, hence the mutable board.
void collect_quiet_checks(move_list *list, board *b);

void move_list_copy(move_list *dst, const move_list *src);
void move_list_sort(move_list *list);
bool move_list_contains(const move_list *list, move m);
void move_list_rank_by_move(move_list *list);
void move_list_filter(move_list *list, const board *b, bool (*predicate)(move, const board *), bool wanted);
void move_list_filter(move_list *list, board *b, bool (*predicate)(move, board *), bool wanted);
void move_list_remove(move_list *list, int index);
