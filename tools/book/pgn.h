// Reading game records in PGN, one game at a time from a stream: the tag pairs, the main line's
// moves as text (move numbers, annotations, comments and variations removed) and the result; on
// request also every tag pair and what the record writes around each main-line move (its comments,
// annotations and variations), for a tool that writes the game back.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// The reader's limits. Line, column and game counters saturate at PGN_COUNT_MAX. Variations
// deeper than PGN_DEPTH_MAX make the game faulty (the depth count saturates there). Of the tag
// pairs only FEN, SetUp and Result are kept; a value of theirs longer than PGN_TAG_VALUE_MAX makes
// the game faulty, and every other value streams past without being kept.
constexpr int PGN_COUNT_MAX = INT_MAX;
constexpr int PGN_DEPTH_MAX = 4096;
constexpr size_t PGN_TAG_VALUE_MAX = 4096;
// A reader that keeps the text keeps every tag value (each within PGN_TAG_VALUE_MAX); a game whose
// kept text (tags, comments, annotations and variations together) passes PGN_KEPT_TEXT_MAX
// characters is faulty.
constexpr size_t PGN_KEPT_TEXT_MAX = 1 << 20;

struct pgn_reader {
    FILE *file;
    int line;         // current line, from 1
    int pushed;       // a character read ahead and given back, or -1
    int column;       // of the character read last, from 1 (0 after a line feed)
    int games;        // games returned so far
    bool keep_text;   // fill the games' tags and notes
    size_t kept_size; // characters kept of the current game
};

struct pgn_tag {
    std::string name, value;
};

struct pgn_game {
    int number;                     // 1 for the first game of the stream
    int first_line;                 // the line where the game starts
    std::string fen;                // the "FEN" tag's value, empty when absent
    std::string setup;              // the "SetUp" tag's value, empty when absent
    std::string result_tag;         // the "Result" tag's value, empty when absent
    std::string termination;        // the result that ends the movetext, empty when it is missing
    std::vector<std::string> moves; // main-line moves as written (with marks), in order
    // Kept only by a reader that keeps the text (else empty): every tag pair in order, and the
    // notes: notes[0] what stands between the tags and the first move, notes[i] what follows move
    // i up to the next main-line move or the end (comments in braces, a ";" comment made one,
    // annotations and whole variations, as written and separated by single blanks).
    std::vector<pgn_tag> tags;
    std::vector<std::string> notes;
    // The first fault found in the record's text, empty when there is none; the moves are then
    // not to be trusted, but the reader has still moved on to the start of the next game.
    std::string error;
};

void pgn_reader_init(pgn_reader *r, FILE *file, bool keep_text = false);
// Reads the next game into *g; false when the stream holds no more games.
bool pgn_read_game(pgn_reader *r, pgn_game *g);
// The game's result: the movetext's own end marker, else the "Result" tag, else "*".
const std::string &pgn_result(const pgn_game *g);
