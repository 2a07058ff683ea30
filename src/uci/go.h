// The go command: reading its words, running the search and the closing bestmove report.
#pragma once

#include "board/board.h"
#include "board/movegen.h"
#include "search/limits.h"
#include "uci/engine.h"

// What "go perft N" asks for: given once the word perft was read, depth the N after it as a
// number of the go line is read.
struct go_perft_request {
    bool given;
    int depth;
};

// Cuts the line into words in place and reads the keywords; a keyword that
// needs an argument at the end of the line is a fatal error. With a board and a list, the legal
// moves named after "searchmoves" (up to the next keyword) are put in the list; with a perft
// record, what "perft" asked for is put there.
limits_request go_read_words(char *line, const board *b = nullptr, move_list *only = nullptr,
                             go_perft_request *perft = nullptr);

// Reads a go line, runs the whole search on the calling (command) thread and
// sends bestmove unless the line asked for it to be held. A go perft line counts the moves of the
// current position instead and leaves the search as it was.
void parse_go(engine &e, char *line);

// The variation the last search plays: the one its bestmove names.
const best_line &go_played_line(const engine &e);
// Sends the closing statistics, the hash fullness and the bestmove line.
void report_best_move(engine &e);
