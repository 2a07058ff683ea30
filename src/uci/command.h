// The UCI command loop, the line handler, the poll that serves waiting lines during a search, and
// the engine's start-up and one-time initialisation.
#pragma once

#include "board/fen.h" // START_FEN
#include "uci/engine.h"

constexpr const char *ENGINE_NAME = "Vexa 4.01";
constexpr const char *ENGINE_AUTHORS = "the Vexa developers";

// Sets up the start position and serves commands until quit or the end of input.
[[noreturn]] void command_loop(engine &e);
// Reads one line from standard input and acts on it; used by the input poll during a search.
void command_step(engine &e);
// Serves every waiting command line until none is left or thread 0 has been told to stop: the
// search's poll hook, with the engine (an engine *) as its context.
void command_poll(void *engine_pointer);
// Acts on one command line (writable: handlers cut it in place).
void command_execute(engine &e, char *line);
// The program's start-up, for the engine and every tool: default options, the weights and tables
// that follow from them, and the search's poll hook. Nothing is allocated yet.
void engine_startup(engine &e);
// The set-up that allocates (the table, the threads, the book), run on the first go, position or
// isready.
void engine_init_once(engine &e);
