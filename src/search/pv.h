// Principal-variation lines: a node's best move followed by its best child's
// line, ended by the empty move 0, and their text for the search reports.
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
