// Evaluation facts that only the tests ask: where the king-safety term may tell a board from its
// mirror.
#pragma once

#include "board/board.h"

// The zone lists keep two offsets, so an enemy queen directly right of a king
// on rank 8, or directly above a king on the h-file, is not counted, while
// the mirror images (right of a king on rank 1, below a king on the h-file)
// are. True when the board holds any of these four placements, that is when
// the king-safety value of the board and of its mirror may differ.
bool king_zone_asymmetric(const board *b);
