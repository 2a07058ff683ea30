// Piece activity: mobility, attacks on enemy men, knight outposts, rook files
// and the seventh rank, pieces in the enemy half, pieces hit by pawns; and the
// fixed patterns of trapped and blocked pieces.
//
// The mobility filter and the attack weights are compile-time tables, so
// there is nothing to build at start-up.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "eval/weights.h"

struct material_entry;
struct pawn_entry;

// Trapped bishops, blocked centre bishops, rooks shut in by their king. Adds to
// both running values (White's view); no weight applies.
void eval_patterns(const board *b, int32_t *opening, int32_t *endgame);

// Mobility and the other piece terms: adds (White's sum - Black's) x
// piece-activity weight / 256 to opening and endgame.
void eval_pieces(const board *b, const material_entry *me, const pawn_entry *pe, const eval_weights &weights,
                 int32_t *opening, int32_t *endgame);
