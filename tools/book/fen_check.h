// Checking a FEN text before the board reads it: the board's reader ends the process on a text it
// cannot use, while a game collection must be able to skip one bad game and go on.
#pragma once

// Whether board_from_fen accepts `text` without a fatal error: the same layout rules (eight ranks,
// side, castling and en-passant fields) and the same position rules (one king a side, at most
// sixteen men and eight pawns a side, no pawn on a back rank, the side not to move not in check).
bool fen_check(const char *text);
