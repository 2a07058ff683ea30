// The side to move's pins and checkers, and whether an en-passant capture is legal: the facts the
// legal generator needs (see movegen.h), below it so that it can ask them.
#pragma once

#include <cstdint>

#include "board/attack.h"
#include "board/board.h"

// The side to move's pinned men, found once per position so that each move's legality test is a
// bit test: bit square_to_64[s] of `pinned` is set for every own man on s that stands alone
// between its king and an enemy slider moving along that line.
struct pin_record {
    uint64_t pinned;
    int32_t king;   // the king's square
    int32_t king64; // and its square_to_64
};

// The pins and, found on the way, the checkers just as find_king_checkers lists them.
void pins_and_checks(checkers *r, pin_record *pins, const board *b);

// Whether the en-passant capture from `from` to `to` leaves the mover's king
// unattacked; the same answer as playing it and testing the king.
bool en_passant_is_legal(const board *b, int from, int to);
