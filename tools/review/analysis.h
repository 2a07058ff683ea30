// The analysis of a game's positions on an engine record: the engine made ready for a review, and
// a run of consecutive positions searched one after another at one effort, each through the
// engine's own position and go commands, from an empty table. A run's results depend on nothing
// else, so that games and parts of games may be shared out among engines in any way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "review/annotate.h"
#include "review/game.h"
#include "uci/book.h"

struct engine;

// The effort per position: exactly one of the three is above 0.
struct review_effort {
    int depth = 0;
    int64_t nodes = 0;
    int movetime = 0; // milliseconds
};
// A 40-move game in about a quarter of a minute on one core of the development machine.
constexpr int REVIEW_DEFAULT_DEPTH = 13;
// The table of each engine of a review, in MB.
constexpr int REVIEW_DEFAULT_HASH = 16;
// Positions searched one after another from an empty table: the unit of work.
constexpr size_t REVIEW_RUN_POSITIONS = 16;

// "depth 12", "100000 nodes", "250 ms a move".
std::string review_effort_text(const review_effort &effort);

// Makes the engine ready for reviews: the table (hash_mb) and the search threads made, no book of
// its own, no input read during a search. The book the engine's options name (when OwnBook is on)
// is opened into *book, for marking book moves. Reports and protocol lines are the caller's to
// silence (they are the program's).
void review_engine_prepare(engine &e, int hash_mb, int threads, book_state *book);

// Whether the book holds move m for the position.
bool review_book_holds(const book_state &book, const board *b, move m);

// Analyses positions first .. last (inclusive, each below the game's move count plus one) of the
// game on the engine, into out[first .. last], the table cleared first. After each position
// `step(context)` is called; when it returns false the run ends there, and so does this with false.
bool review_analyse_run(engine &e, const book_state *book, const review_game &g, size_t first, size_t last,
                        const review_effort &effort, review_position *out, bool (*step)(void *context),
                        void *context);
