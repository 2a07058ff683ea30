// The draw recogniser: positions with at most four men that are certain
// draws (bare kings, a lone minor piece, bishops of one colour, king and
// pawn against king, a rook pawn with the wrong bishop), scored 0 at once.
// The draws by repetition and the fifty-move rule are the board's rules (board/rules.h); the draw
// scales of drawish material, which only shrink a value, are the evaluation's (eval/material.h).
#pragma once

#include "board/board.h"
#include "eval/eval.h"

// True only for a position drawn with correct play; false means "not
// recognised". Reads the material entry through the cache.
bool recognised_draw(const board *b, eval_cache &cache);
