// Reading and writing positions as FEN text.
#pragma once

#include "board/board.h"

constexpr const char *START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// The smallest buffer board_write_fen accepts.
constexpr int FEN_BUFFER_MIN = 92;
// A FEN half-move clock saturates here: seven digits keep the written FEN within FEN_BUFFER_MIN
// bytes, and later increments by moves stay far from the int32 limit.
constexpr int HALFMOVE_CLOCK_MAX = 9999999;

// With chess960 the castling field may name the rooks by file (HAha) as well as by side (KQkq,
// the outermost rook), for kings and rooks on any file of the back rank; the board then plays
// and reads castling as the king taking its own rook, and writes the field in a form that reads
// back to the same rights.
void board_from_fen(board *b, const char *text, bool chess960 = false);
// The chess960 castling field at text + q on a board whose men are placed: sets the rights and
// the castling squares of *b and returns where the next field starts, or -(position + 1) of the
// first character that names no rook of its colour on the back rank on its side of the king.
int fen_read_castling_960(board *b, const char *text, int q);
bool board_write_fen(const board *b, char *buffer, int size);
int piece_from_letter(char letter);
char piece_to_letter(int code);
