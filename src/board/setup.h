// Setting up a board record from its squares (see setup.cpp): what FEN reading and the tests use
// to make a record, and the piece-square sums that a change of the tables recomputes.
#pragma once

#include <cstdint>

#include "board/board.h"

// Every cell EDGE off the board and EMPTY on it, no side to move, no rights, no clocks.
void board_reset(board *b);
// The derived fields from the cells, side to move, rights and clocks; a fatal error for a position
// the board cannot hold (no king, too many men, pawns on a back rank, the side not to move in
// check).
void board_init_list(board *b);
int32_t board_psq_opening_sum(const board *b);
int32_t board_psq_endgame_sum(const board *b);
