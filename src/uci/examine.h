// The commands that show a person what the engine holds, answered only when asked: d (the board as
// a diagram, its FEN, key and checkers), eval (the evaluation's terms) and go perft (the leaf
// count below each legal move, then the total).
#pragma once

#include "board/board.h"
#include "eval/weights.h"

// The depths go perft takes: from 1 to this. Ordinary positions pass 10^13 leaves at depth 10.
constexpr int INSPECT_PERFT_DEPTH_MAX = 10;

// The diagram (rank 8 at the top), then "Fen: ", "Key: " (the position key, which is also the
// book's key, in 16 hexadecimal digits) and "Checkers:" with the squares of the men giving check.
void examine_board(const board *b);
// The evaluation's terms as vexa-eval prints them (everything after its "position" line), with
// the current weights.
void examine_eval(const board *b, const eval_weights &weights);
// "<move>: <count>" for each legal move in the generator's order, a blank line and "Nodes searched:
// <total>"; a depth outside 1 to INSPECT_PERFT_DEPTH_MAX is refused in an info string. The board
// is not changed.
void examine_perft(const board *b, int depth);
