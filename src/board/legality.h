// Legality, check and capture predicates on positions and on single moves.
#pragma once

#include <cstdint>

#include "board/attack.h"
#include "board/board.h"
#include "board/move.h"

// Position predicates.
bool side_in_check(const board *b);
bool position_is_legal(const board *b);
bool side_is_mated(const board *b);
bool side_is_stalemated(const board *b);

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

void legality_pins(pin_record *r, const board *b);
// The pins and, found on the way, the checkers just as find_king_checkers lists them.
void legality_checks_and_pins(checkers *r, pin_record *pins, const board *b);

// Whether the en-passant capture from `from` to `to` leaves the mover's king
// unattacked; the same answer as playing it and testing the king.
bool en_passant_is_legal(const board *b, int from, int to);

// move_pseudo_is_legal(m, b), with the pins of b found beforehand by legality_pins: for callers
// that test many moves of one position (the generators test whole men instead).
inline bool move_legal_with_pins(move m, const board *b, const pin_record *pins) {
    const int from64 = (m >> 6) & 63;
    if (from64 != pins->king64 && move_kind(m) != MOVE_EN_PASSANT) {
        if (!((pins->pinned >> from64) & 1)) return true;
        // A pinned man stays on its line: the same step from the king leads to both squares.
        const int k = pins->king;
        return delta_line_step[k - move_to(m) + DELTA_OFFSET] ==
               delta_line_step[k - move_from(m) + DELTA_OFFSET];
    }
    if (move_kind(m) == MOVE_EN_PASSANT) return en_passant_is_legal(b, move_from(m), move_to(m));
    // A chess960 castling is generated legal; its `to` is the rook's square.
    if (move_kind(m) == MOVE_CASTLE && b->chess960) return true;
    return !square_attacked_by(b, move_to(m), b->side_to_move ^ 1);
}
