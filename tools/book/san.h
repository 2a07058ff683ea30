// Standard algebraic notation: reading a move written as in game records ("Nbd7", "exd6",
// "e8=Q+", "O-O-O") against a position's legal moves, and writing a legal move that way.
#pragma once

#include "board/board.h"
#include "board/move.h"
#include "board/movegen.h"

enum san_status {
    SAN_OK,
    SAN_UNKNOWN,   // not a move in this notation at all
    SAN_ILLEGAL,   // well formed, but no legal move fits
    SAN_AMBIGUOUS, // well formed, but more than one legal move fits
};

// Reads `text` (check and mate marks, "!"/"?" annotations and an "e.p." suffix are accepted and
// ignored; so is a capture mark on a move that captures nothing) against `legal`, the legal moves
// of `b`. On SAN_OK, *out is the move from `legal`.
// With `pseudo_legal`, the list is collect_moves of a position not in check, and only the moves
// that fit the text are tested for legality: the same answer, for a fraction of the work.
san_status san_read_move(const char *text, const board *b, const move_list *legal, move *out,
                         bool pseudo_legal = false);

// Writes legal move `m` of `b` (whose legal moves are `legal`) with the least disambiguation that
// makes it unique, a capture mark, "=Q"-style promotion and a "+" or "#" mark. The board is
// played on and restored to test the check. The buffer must hold SAN_TEXT_SIZE bytes.
constexpr int SAN_TEXT_SIZE = 12;
void san_write_move(move m, board *b, const move_list *legal, char *buffer);

// The kind of man on a mailbox square as its capital letter ('P' for a pawn), or 0 when empty.
char san_piece_letter(int code);
