// Passed pawns (rank, free path, king distances, the rule of the square) and
// the endgame scale recogniser for small endings that are hard to win.
#pragma once

#include <cstdint>

#include "board/board.h"

struct material_entry;
struct pawn_entry;

// Each colour's opening and endgame sums of passed-pawn bonuses, unweighted
// (the driver applies the passed-pawn weight to White's minus Black's).
void eval_passed_pawns(const board *b, const pawn_entry *pe, int32_t opening_sum[2], int32_t endgame_sum[2]);

// The base value of colour's passed pawn on square: 920 when it cannot be
// caught (rule of the square, or escorted by its king against a lone king),
// else 180 with a free and safe front square, else 120.
int32_t passed_pawn_base(const board *b, int colour, int square);

// May lower scale[WHITE] or scale[BLACK] to 1 or 0 (sixteenths). Called with
// the material entry's draw scales; the caller keeps the smaller per side.
void eval_endgame_scales(const board *b, const material_entry *me, const pawn_entry *pe, int32_t scale[2]);

// Squares of all men, first colour's king, its other pieces, its pawns, then
// the same for the other colour, ended by 0; mirrored so that the first
// colour's first pawn runs up the board on files a to d.
struct men_list {
    int32_t square[33];
};
men_list normalise_men(const board *b, int first_colour);
