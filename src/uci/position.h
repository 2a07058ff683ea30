// The position command and the game position it sets.
#pragma once

#include "board/board.h"
#include "uci/engine.h"

// Sets the game position from a position command line (writable: it is cut in place).
void handle_position(engine &e, char *line);
// Recomputes a position's piece-square sums after the table changed.
void position_refresh_sums(board &position);
