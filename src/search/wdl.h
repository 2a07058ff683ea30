// The win/draw/loss model: the chances, per mille, that a search score stands for, fitted on the
// engine's own games (scripts/wdl-fit.py regenerates the fit). A score x (centipawns for the side to
// move) in a position of material m gives win = s((x - a) / b) and loss = s((-x - a) / b), with s
// the logistic function and the draw margin a and the spread b quadratics in the material.
#pragma once

#include "board/board.h"

struct wdl_permille {
    int win, draw, loss; // each 0 .. 1000, summing to 1000
};

// The model's material count of a position: pawns 1, knights and bishops 3, rooks 5, queens 9,
// both sides together (78 at the start).
int wdl_material(const board &b);

// The chances a search score stands for in a position of that material count: the win never falls
// and the loss never rises as the score rises; a mate score is a sure win or loss.
wdl_permille wdl_from_score(int score, int material);
