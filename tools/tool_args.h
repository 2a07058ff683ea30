// The rules every tool shares: --help and usage errors, the one way to read a number, the one way
// to read a position ("startpos" or a FEN, then "moves ..."), the FEN check that stands in front of
// the board's fatal reader, and the one place where a tool starts the engine's set-up.
//
// Exit statuses: 0 done (also for --help), 1 refused input (a bad position, an unreadable file),
// 2 a usage error (the usage goes to standard error).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/move.h"

struct engine;

// ---- the program, its usage and its messages ----

// Names the program for its messages and gives its usage text (whole lines). An argument "--help"
// or "-h" anywhere prints the usage on standard output and ends the program with status 0.
void tool_begin(const char *name, const char *usage, int argc, char **argv);
// "NAME: reason" and the usage on standard error; status 2.
[[noreturn]] void tool_usage_error(const std::string &reason);
// "NAME: message" on standard error; status 1.
[[noreturn]] void tool_fail(const std::string &message);
// "NAME: message" on standard error; the program goes on.
void tool_note(const std::string &message);
// A text for a message, in double quotes, cut short after 100 characters.
std::string tool_quoted(const std::string &text);

// ---- numbers ----

// The one rule for numbers: the whole text is decimal digits (no sign, no blank, no other
// character) and the value lies within [min, max].
bool tool_parse_number(const char *text, uint64_t min, uint64_t max, uint64_t *value);
// The value of `option` by that rule; anything else is a usage error that names the option and
// the range.
uint64_t tool_number(const char *option, const char *text, uint64_t min, uint64_t max);
// The argument after the option at argv[*i], advancing *i; a usage error when there is none.
const char *tool_option_value(int argc, char **argv, int *i);

// ---- positions ----

// The full-move number of a FEN text (its sixth field), 1 when absent or unreadable.
int tool_fen_move_number(const std::string &fen);

struct tool_position {
    std::string fen;                // START_FEN for "startpos"
    std::vector<std::string> moves; // the move list, in order
    bool chess960 = false;          // the FEN and the moves read by chess960's rules
};

// Reads "startpos [moves M...]" or "FEN [moves M...]" from words. Each word is first split at
// blanks, so a FEN (or a move list) in one quoted argument reads as its words. False with *error
// naming the refused text for no words at all or a word after "startpos" other than "moves". The
// FEN and the moves are checked by tool_set_position.
bool tool_read_position(const std::vector<std::string> &words, tool_position *out, std::string *error);

// How a tool reads one move of a list in the position where it is played.
enum tool_move_status { TOOL_MOVE_OK, TOOL_MOVE_UNKNOWN, TOOL_MOVE_ILLEGAL, TOOL_MOVE_AMBIGUOUS };
using tool_move_reader = tool_move_status (*)(const std::string &text, board *b, move *out);
// Coordinate notation exactly as the engine writes it (e2e4, e7e8q, e1g1): one of the position's
// legal moves, TOOL_MOVE_ILLEGAL for a text of that form that is none of them, else
// TOOL_MOVE_UNKNOWN.
tool_move_status tool_coordinate_move(const std::string &text, board *b, move *out);

struct tool_refusal {
    std::string message; // e.g. bad FEN "..." or illegal move "e2e5" (move 1 of the list)
    int move_index = -1; // the refused move's 0-based place in the list; -1 for the FEN
    std::string text;    // the refused FEN or move, as given
};

// Sets up *b: the FEN checked (four to six fields, the fifth and sixth numbers, and what
// tool_fen_check accepts), then read by the board, then each move of the list read by `read` and
// played. False with *refusal at the first text that is refused; *b is then unusable.
bool tool_set_position(const tool_position &p, board *b, tool_refusal *refusal,
                       tool_move_reader read = tool_coordinate_move);

// Whether board_from_fen accepts `text` without a fatal error: the same layout rules (eight ranks,
// side, castling and en-passant fields) and the same position rules (one king a side, at most
// sixteen men and eight pawns a side, no pawn on a back rank, the side not to move not in check).
// Needs the engine's fixed tables (tool_engine_start).
// With chess960 the castling field is read by that variant's rules.
bool tool_fen_check(const char *text, bool chess960 = false);

// ---- the engine's set-up ----

// What a tool needs of the engine; each need includes the ones before it.
enum tool_engine_need {
    TOOL_ENGINE_BOARD,      // the fixed tables: positions, moves, keys, the book reader
    TOOL_ENGINE_EVALUATION, // the options: the defaults, then each of `options` set as setoption
                            // sets it (the table and the search threads are not made)
};

struct tool_option {
    std::string name, value;
};

// The one place where a tool calls into the engine's start-up sequence.
void tool_engine_start(tool_engine_need need, const std::vector<tool_option> &options = {});
// The tool's engine, set up by tool_engine_start.
engine &tool_engine();
// One more engine record, for a tool that searches on several at once, set up as
// tool_engine_start sets up the tool's own for TOOL_ENGINE_EVALUATION. Made on the heap and never
// destroyed, as the program's engine. Only while no search runs on any engine: the start-up builds
// the piece-square table, which every engine reads.
engine &tool_engine_make(const std::vector<tool_option> &options = {});
// Whether the engine has an option of that name (letter case ignored, as setoption does).
bool tool_engine_has_option(const std::string &name);
// The NAME=VALUE after the --option at argv[*i], advancing *i; a usage error when it has no "=" or
// names no engine option.
tool_option tool_engine_option_value(int argc, char **argv, int *i);
