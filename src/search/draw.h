// The draw recogniser: positions with at most four men that are certain
// draws (bare kings, a lone minor piece, bishops of one colour, king and
// pawn against king, a rook pawn with the wrong bishop), scored 0 at once.
#pragma once

#include "board/board.h"
#include "eval/eval.h"

// True only for a position drawn with correct play; false means "not
// recognised". Reads the material entry through the cache.
bool recognised_draw(const board *b, eval_cache &cache);
