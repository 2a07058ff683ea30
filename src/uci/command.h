// The UCI command loop, the line handler shared with the input poll, and the engine's one-time
// initialisation.
#pragma once

#include "board/fen.h" // START_FEN

constexpr const char *ENGINE_NAME = "Vexa 4.01";
constexpr const char *ENGINE_AUTHORS = "the Vexa developers";
// A command line holds at most COMMAND_LINE_SIZE - 1 characters; longer lines come in pieces.
constexpr int COMMAND_LINE_SIZE = 65536;

// State of the command side, touched only by the command thread.
struct command_state_record {
    bool init_done;        // engine_init_once has run
    bool search_running;   // a search started by go is running on the command thread
    bool hold_bestmove;    // the final bestmove waits for stop or ponderhit
    bool bestmove_pending; // the search is over but its bestmove has not been sent
};
extern command_state_record command_state;

// Sets up the start position and serves commands until quit or the end of input.
[[noreturn]] void command_loop();
// Reads one line from standard input and acts on it; used by the input poll during a search.
void command_step();
// Acts on one command line (writable: handlers cut it in place).
void command_execute(char *line);
// The program's start-up, for the engine and every tool: default options, the weights and tables
// that follow from them, and the search's poll hook. Nothing is allocated yet.
void engine_startup();
// The set-up that allocates (the table, the threads, the book), run on the first go, position or
// isready.
void engine_init_once();
