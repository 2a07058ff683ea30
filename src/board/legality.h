// Legality, check and capture predicates on positions and on single moves.
#pragma once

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

// Whether the en-passant capture from `from` to `to` leaves the mover's king
// unattacked; the same answer as playing it and testing the king.
bool en_passant_is_legal(const board *b, int from, int to);
