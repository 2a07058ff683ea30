// The go command: reading its words, running the search and the closing bestmove report.
#pragma once

#include "board/board.h"
#include "board/movegen.h"
#include "search/limits.h"

// Cuts the line into words in place and reads the keywords; a keyword that
// needs an argument at the end of the line is a fatal error. With a board and a list, the legal
// moves named after "searchmoves" (up to the next keyword) are put in the list.
limits_request go_read_words(char *line, const board *b = nullptr, move_list *only = nullptr);

// Reads a go line, runs the whole search on the calling (command) thread and
// sends bestmove unless the line asked for it to be held.
void parse_go(char *line);

// Sends the closing statistics, the hash fullness and the bestmove line.
void report_best_move();
