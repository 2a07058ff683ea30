// The evaluation of one position term by term, as lines of text for a person: what vexa-eval and
// the eval command print.
#pragma once

#include "board/board.h"
#include "eval/eval.h"

constexpr int EVAL_TERMS_LINES = 20;
constexpr int EVAL_TERMS_LINE_SIZE = 160;

struct eval_terms_text {
    int count;                                         // lines in use
    char line[EVAL_TERMS_LINES][EVAL_TERMS_LINE_SIZE]; // without line ends
};

// Fills *out with the side to move, the material and pawn entries, each term (opening and endgame
// from White's point of view, as far as the evaluation got) and last "eval <value>": the value
// eval_position gives for the side to move with the window (-30000, 30000), so that no lazy
// cut-off is taken. cache is probed as a search thread's would be (one that holds no tables
// computes everything afresh and stays as it is); the board is not changed.
void eval_terms_write(const board *b, eval_cache &cache, eval_terms_text *out);
