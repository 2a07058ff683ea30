// The bench: a fixed set of positions searched to a fixed depth, one after another, as a
// controller would have the engine do it, with the nodes, best moves and speed reported. On one
// thread the node total is the search's signature: any change to it means the search does
// different work.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct engine;

struct bench_position {
    std::string fen;
    std::string description;
};

// About ten seconds for the built-in positions on one thread of the development machine.
constexpr int BENCH_DEFAULT_DEPTH = 11;

// The positions of a bench text: "FEN ; description" lines, blank lines and lines beginning with
// '#' skipped.
std::vector<bench_position> bench_read(const std::string &text);
// The built-in positions (bench/positions.txt of the source tree, compiled in).
std::vector<bench_position> bench_builtin_positions();

// Searches every position to depth after "ucinewgame" and "position fen ...", through the engine's
// own command handler (after engine_startup), with the options given as "setoption" lines first
// and the protocol lines kept from the output. Prints one line per position, "<index> nodes <n>
// bestmove <move> ; <description>", then the totals on three lines, "nodes <total>", "time
// <milliseconds>" and "nps <nodes per second>"; only the searches are timed. Returns the node total.
int64_t bench_run(engine &e, const std::vector<bench_position> &positions, int depth,
                  const std::vector<std::string> &setoptions);
