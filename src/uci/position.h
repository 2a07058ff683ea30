// The position command and the current game position it sets.
#pragma once

#include "board/board.h"

// The current game position: set by the position command, searched by go.
extern board current_board;

// Sets the global board from a position command line (writable: it is cut in place).
void handle_position(char *line);
// Recomputes the current board's piece-square sums after the table changed.
void position_refresh_sums();
