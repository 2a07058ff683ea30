// The rules a position or a move is judged by (see rules.cpp): check, mate, the legality and
// effect of single moves, passed-pawn pushes, and the draws by repetition and the fifty-move rule.
// The rest of the draw knowledge: the endings recognised as drawn are the search's (search/draw.h),
// the draw scales of drawish material the evaluation's (eval/material.h); a stalemate is a node
// without a legal move, which the searches score where they find it.
#pragma once

#include <cstdint>

#include "board/attack.h"
#include "board/board.h"
#include "board/move.h"

// Position predicates.
bool side_in_check(const board *b);
bool side_is_mated(const board *b);
// The side to move has a bare king in a corner and no king step to a square that is free (empty or
// holding an enemy man) and not attacked: stalemate.
bool side_is_cornered_lone_king(const board *b);

// A repetition of a position since the last irreversible move, or the fifty-move rule (at 100
// reversible plies, unless that move mated).
bool position_is_drawn(const board *b);

// Move predicates, on the board before the move.
bool move_pseudo_is_legal(move m, const board *b);
bool move_is_playable(move m, const board *b);
bool move_is_playable_quiet(move m, const board *b);
// Plays and takes back castling, promotions and en passant, hence the mutable board.
bool move_checks_king(move m, board *b);
bool move_takes(move m, const board *b);
bool move_is_forcing(move m, const board *b);
bool move_is_minor_promotion(move m);
int move_victim(move m, const board *b);

// Whether a pawn move leaves its pawn passed on its target square (promotions always are); false
// for a move of any other man.
bool move_is_passed_pawn_push(move m, const board *b);
