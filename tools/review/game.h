// The game under review: the main line of a PGN record read against the rules (its start position,
// each move as written, as a move and in the engine's notation), with the record's tags and notes
// kept for writing it back, and each of its positions as the engine command that sets it up.
#pragma once

#include <string>
#include <vector>

#include "board/move.h"
#include "book/pgn.h"

struct review_game {
    int number = 0;     // in its file, from 1
    int first_line = 0; // the line of its file where it starts
    std::vector<pgn_tag> tags;
    std::vector<std::string> notes; // as pgn_game keeps them: notes[0] before the first move
    std::string result;             // "1-0", "0-1", "1/2-1/2" or "*"
    std::string start_fen;
    int first_number = 1;                 // the full-move number of the first move
    int first_side = 0;                   // WHITE or BLACK: the side of the first move
    std::vector<std::string> written;     // each move as the record writes it
    std::vector<move> moves;              // each move
    std::vector<std::string> coordinates; // each move in the engine's notation
};

// Reads the main line of a game read with its text kept. False with *error for a game the reader
// found faulty, a bad FEN, a variant other than standard chess, or the first move that cannot be
// read or played (named with its number, as "12...Qxh7"). Needs the engine's fixed tables.
bool review_game_read(const pgn_game &g, review_game *out, std::string *error);

// The number and dots that stand before the move of index `ply` ("12." or "12...").
std::string review_move_label(const review_game &g, size_t ply);
// The side that plays the move of index `ply`.
int review_move_side(const review_game &g, size_t ply);
// The full-move number of the move of index `ply`.
int review_move_number(const review_game &g, size_t ply);

// "position fen START moves ..." with the first `ply` moves: the position before move `ply` with the
// game's history (for repetitions) as the engine reads it.
std::string review_position_command(const review_game &g, size_t ply);
