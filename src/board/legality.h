// Legality, check and capture predicates on positions and on single moves.
#pragma once

#include <cstdint>

#include "board/attack.h"
#include "board/board.h"
#include "board/move.h"

// Position predicates.
bool side_in_check(const board *b);
bool side_is_mated(const board *b);

// Move predicates, on the board before the move.
bool move_pseudo_is_legal(move m, const board *b);
bool move_is_playable(move m, const board *b);
bool move_is_playable_quiet(move m, const board *b);
// Plays and takes back castling, promotions and en passant, hence the mutable board.
bool move_checks_king(move m, board *b);
bool move_takes(move m, const board *b);
bool move_is_forcing(move m, const board *b);
bool move_is_minor_promotion(move m);
int move_victim(move m, const board *b);

// The side to move's pinned men, found once per position so that each move's legality test is a
// bit test: bit square_to_64[s] of `pinned` is set for every own man on s that stands alone
// between its king and an enemy slider moving along that line.
struct pin_record {
    uint64_t pinned;
    int32_t king;   // the king's square
    int32_t king64; // and its square_to_64
};

// The pins and, found on the way, the checkers just as find_king_checkers lists them.
void legality_checks_and_pins(checkers *r, pin_record *pins, const board *b);

// Whether the en-passant capture from `from` to `to` leaves the mover's king
// unattacked; the same answer as playing it and testing the king.
bool en_passant_is_legal(const board *b, int from, int to);
