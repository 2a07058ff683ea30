// The score scale of the search: mate scores, their bound, the band of endgame-table wins and
// losses, and the value of "no score yet".
#pragma once

#include "eval/eval.h"

constexpr int SCORE_MATE = 30000; // mated at the root; a mate in n plies scores SCORE_MATE - n
// Beyond this in absolute value a score is a mate score; the evaluation stays within it.
constexpr int SCORE_MATE_BOUND = EVAL_LIMIT;
constexpr int SCORE_UNKNOWN = -32767;
constexpr int HEIGHT_LIMIT = 255;

// A win the endgame tables prove, found n plies from the root, scores SCORE_TB_WIN - n (a loss the
// negation): below every mate score and above every value of the evaluation at its default
// weights (a few thousand at most, and never more than about 20000 when the table's large-score
// conversion has added its 40 per ply), so that a nearer table win ranks above a farther one.
constexpr int SCORE_TB_WIN = 29000;
// Beyond this in absolute value, and within SCORE_MATE_BOUND, a score is a table win or loss.
constexpr int SCORE_TB_BOUND = SCORE_TB_WIN - HEIGHT_LIMIT;
static_assert(SCORE_TB_WIN < SCORE_MATE_BOUND);

inline bool score_is_tablebase(int v) {
    return (v > SCORE_TB_BOUND && v < SCORE_MATE_BOUND) || (v < -SCORE_TB_BOUND && v > -SCORE_MATE_BOUND);
}

inline bool score_is_mate(int v) {
    return v < -SCORE_MATE_BOUND || v > SCORE_MATE_BOUND;
}

// Moves to mate: positive when the side to move mates, negative when it is mated.
inline int score_mate_moves(int v) {
    if (v > SCORE_MATE_BOUND) return (SCORE_MATE + 1 - v) / 2;
    if (v < -SCORE_MATE_BOUND) return -((v + SCORE_MATE + (v < -SCORE_MATE ? 1 : 0)) >> 1);
    return 0;
}
