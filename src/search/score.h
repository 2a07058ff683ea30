// The score scale of the search: mate scores, their bound, and the value of "no score yet".
#pragma once

#include "eval/eval.h"

constexpr int SCORE_MATE = 30000; // mated at the root; a mate in n plies scores SCORE_MATE - n
// Beyond this in absolute value a score is a mate score; the evaluation stays within it.
constexpr int SCORE_MATE_BOUND = EVAL_LIMIT;
constexpr int SCORE_UNKNOWN = -32767;
constexpr int HEIGHT_LIMIT = 255;

inline bool score_is_mate(int v) {
    return v < -SCORE_MATE_BOUND || v > SCORE_MATE_BOUND;
}

// Moves to mate: positive when the side to move mates, negative when it is mated.
inline int score_mate_moves(int v) {
    if (v > SCORE_MATE_BOUND) return (SCORE_MATE + 1 - v) / 2;
    if (v < -SCORE_MATE_BOUND) return -((v + SCORE_MATE + (v < -SCORE_MATE ? 1 : 0)) >> 1);
    return 0;
}
