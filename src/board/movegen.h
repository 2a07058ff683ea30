// Move generation: the generators that fill a move_list for the side to move,
// each for one purpose and in a fixed order, and the small move_list operations.
#pragma once

#include <cstdint>

#include "board/attack.h"
#include "board/board.h"
#include "board/move.h"

// A move list nominally holds 256 moves, and nothing guarantees that bound for the
// positions the board accepts (up to sixteen men a side, say a king and fifteen
// queens; the most found in such a position is 242, too close for comfort). So the
// arrays are sized for a proven maximum instead: a non-king man has at most 27
// moves (a central queen; a pawn at most 12: three targets times four
// promotions), the king 8 plus two castlings, so 15 * 27 + 8 + 2 = 415. The
// quiet-check generator, which may repeat a pawn push, stays within the quiet
// moves plus 4. With 512 no generator needs to test the bound and no move is lost.
constexpr int MOVE_LIST_CAPACITY = 512;

struct move_list {
    int32_t size;
    ::move move[MOVE_LIST_CAPACITY];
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
