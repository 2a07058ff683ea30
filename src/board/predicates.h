// Facts about a move or a position that the search's rules ask of the board: a pawn move that
// leaves a passed pawn, a lone king cornered without a move, and the captures that delta pruning
// may skip.
#pragma once

#include "board/board.h"
#include "board/move.h"

// Whether a pawn move leaves its pawn passed on its target square (promotions always are); false
// for a move of any other man.
bool move_is_passed_pawn_push(move m, const board *b);

// The side to move has a bare king in a corner and no king step to a square that is free (empty or
// holding an enemy man) and not attacked: stalemate.
bool side_is_cornered_lone_king(const board *b);

// A capture that cannot change the balance by more than its victim: not a pawn's move to the
// seventh row or beyond, not the capture of a queen, not the capture of a pawn on the second row
// (other than en passant), not a check. Plays and takes back checks, hence the mutable board.
bool move_is_delta_prunable(move m, board *b);
