// The UCI command loop, the line handler shared with the input poll, and the engine's one-time
// initialisation.
#pragma once

#include "board/fen.h" // START_FEN
#include "uci/engine.h"

constexpr const char *ENGINE_NAME = "Vexa 4.01";
constexpr const char *ENGINE_AUTHORS = "the Vexa developers";

// Sets up the start position and serves commands until quit or the end of input.
[[noreturn]] void command_loop(engine &e);
// Reads one line from standard input and acts on it; used by the input poll during a search.
void command_step(engine &e);
// Acts on one command line (writable: handlers cut it in place).
void command_execute(engine &e, char *line);
// The program's start-up, for the engine and every tool: default options, the weights and tables
// that follow from them, and the search's poll hook. Nothing is allocated yet.
void engine_startup(engine &e);
// The set-up that allocates (the table, the threads, the book), run on the first go, position or
// isready.
void engine_init_once(engine &e);
