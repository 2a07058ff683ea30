// Principal-variation lines: a node's best move followed by its best child's
// line, ended by the empty move 0, their text for the search reports, and the
// order of a closing set of shown lines that begins with the line played.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/move.h"

// Up to 255 moves (the search's height limit) and the terminating 0.
constexpr int PV_LINE_SIZE = 256;
using pv_line = move[PV_LINE_SIZE];

// The smallest text buffer pv_format accepts.
constexpr size_t PV_TEXT_MIN = 512;

// destination = m followed by the whole of source, terminator included.
void pv_prepend(move *destination, const move *source, move m);

// Writes the line's moves separated by single blanks; false, writing
// nothing, when the buffer holds fewer than PV_TEXT_MIN characters.
bool pv_format(const move *line, char *text, size_t size);

// In pv_set_order's result: the place of the line played.
constexpr int PV_SET_PLAYED = -1;

// A closing set of `size` lines that begins with the line played: PV_SET_PLAYED, then the
// candidates (by their first moves, in order of preference) whose move is not yet in the set, as
// many as fit. Writes for each place the candidate's index (or PV_SET_PLAYED) and returns how many
// places it filled (at most size; 0 when size < 1). An invalid move marks a line never found.
int pv_set_order(const move *candidates, int candidate_count, int size, move played, int *order);
