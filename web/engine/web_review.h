// The page's review of a game: the request the page posts (a PGN text and an effort), and the
// review run on an engine record of its own with the tools' own analysis, judgement and writer
// (tools/review/), so that the annotated game equals vexa-annotate's at the same effort. Its
// results go to the page as lines:
//   review start POSITIONS
//   review position DONE POSITIONS                          after each position
//   review move PLY eval TEXT|- chance WHITE_CHANCE mark 0..3 line MOVES...   (engine notation)
//   review side white|black moves N accuracy A inaccuracies N mistakes N blunders N loss L
//   review pgn TEXT                                         each line of the annotated game
//   review done | review cancelled | review error MESSAGE
#pragma once

#include "uci/input.h"

struct engine;

// Keeps the request for the next "review" line (from any thread: the worker's script calls it).
void web_review_request(const char *pgn, int depth, int nodes);

// Runs the review last requested, on the command thread while no search of the page's engine
// runs. Lines read from `queue` meanwhile: "stop" cancels; any other is posted again after the
// review, in order. `emit` writes a line to the page; `page` is the page's engine, whose weights
// and reports are put back afterwards.
void web_review_run(engine &page, const input_source &queue, void (*emit)(const char *line));
