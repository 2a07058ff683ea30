// What the fuzz programs share: the engine's start-up tables, the exit path turned into an
// exception, and the consistency checks of a board.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "board/board.h"

// Thrown where the engine would end the process. message holds the fatal text, empty for a
// plain end (quit, end of input).
struct fuzz_exit {
    int status;
    std::string message;
};

// The fixed tables of the start-up sequence and the default options, once per process; standard
// output goes to /dev/null, since the fuzzer only judges crashes and the checks below.
void fuzz_engine_start();
// The engine the fuzz programs drive.
struct engine;
engine &fuzz_engine();

// Stops the fuzzer with a report when a condition the engine promises does not hold.
[[noreturn]] void fuzz_fail(const char *what);
inline void fuzz_require(bool condition, const char *what) {
    if (!condition) fuzz_fail(what);
}

// True when the message starts with one of the given fatal-message prefixes; a fatal message that
// is none of the engine's own (or one the caller cannot cause) is a fault.
bool fuzz_message_is_one_of(const std::string &message, std::initializer_list<const char *> prefixes);

// The derived fields agree with the cells: lists and slots, counts, rank bits, sums and keys.
void fuzz_check_board(const board *b);

// Two boards hold the same position and history: every field up to the history, and the history
// entries in use (but the oldest slot of a full ring).
bool fuzz_same_board(const board *a, const board *b);

// Every legal move of the position is played and taken back; the board must come back byte for
// byte and be consistent after each move.
void fuzz_check_moves(const board *b);

// The input as a text ended at its first NUL or line feed, at most limit characters.
std::string fuzz_line(const uint8_t *data, size_t size, size_t limit);
