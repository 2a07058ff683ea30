// The draw recogniser: positions with at most four men that are certain
// draws (bare kings, a lone minor piece, bishops of one colour, king and
// pawn against king, a rook pawn with the wrong bishop), scored 0 at once.
#pragma once

#include "board/board.h"

// True only for a position drawn with correct play; false means "not
// recognised". Uses the material table of thread id.
bool recognised_draw(const board *b, int id);
