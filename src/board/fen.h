// Reading and writing positions as FEN text.
#pragma once

#include "board/board.h"

constexpr const char *START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// The smallest buffer board_write_fen accepts.
constexpr int FEN_BUFFER_MIN = 92;
// A FEN half-move clock saturates here: seven digits keep the written FEN within FEN_BUFFER_MIN
// bytes, and later increments by moves stay far from the int32 limit.
constexpr int HALFMOVE_CLOCK_MAX = 9999999;

void board_from_fen(board *b, const char *text);
bool board_write_fen(const board *b, char *buffer, int size);
int piece_from_letter(char letter);
char piece_to_letter(int code);
