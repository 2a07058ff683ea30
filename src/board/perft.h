// Counting the leaf positions of the legal move tree (perft), whole or move by move (a divide):
// the check of the move generator that vexa-perft and the go perft command print.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/movegen.h"

// The leaf positions depth plies below the board (1 for depth 0). The board is played on and left
// as it was.
uint64_t perft_count(board *b, int depth);

// The legal moves of the board in the generator's order, and in counts[i] the leaf positions
// depth - 1 plies below moves->move[i] (1 for depth 1); returns their sum. depth is at least 1.
uint64_t perft_divide(board *b, int depth, move_list *moves, uint64_t counts[MOVE_LIST_CAPACITY]);
