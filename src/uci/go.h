// The go command: reading its words, the search limits and the time budgets
// computed from the clock, and the closing bestmove report.
#pragma once

#include <cstdint>

// The limits of the current search. Written by parse_go before any search
// thread runs; during a search only `infinite` changes (ponderhit clears it on
// the command thread, which is also the only thread that reads it).
struct search_limits {
    bool infinite;        // analysis or ponder search: only a stop request ends it
    bool has_depth_limit; // max_depth applies
    int max_depth;        // the deepest iteration to complete
    bool has_time_limit;  // soft_time and hard_time apply
    double soft_time;     // seconds: stop once this is used and the result is stable
    double hard_time;     // seconds: stop once this is used, whatever the state
};

// The words of one go line, times already in seconds; -1 marks a word that
// did not occur.
struct go_parameters {
    double wtime;
    double btime;
    double winc;
    double binc;
    int movestogo;
    double movetime;
    int depth;
    int mate;
    int64_t nodes; // read and accepted, but no node limit exists
    bool infinite;
    bool ponder;
};

// The options that shape the limits, read once per go.
struct go_options {
    int search_depth; // "Search Depth": above 0 replaces depth and mate
    int search_time;  // "Search Time": above 0 replaces movetime, in seconds
    bool ponder;      // "Ponder": a more generous soft budget
};

// Cuts the line into words in place and reads the keywords; a keyword that
// needs an argument at the end of the line is a fatal error.
go_parameters go_read_words(char *line);

// The limits for the side to move (WHITE or BLACK); a pure computation.
search_limits go_compute_limits(const go_parameters &params, int side_to_move, const go_options &options);

// Reads a go line, runs the whole search on the calling (command) thread and
// sends bestmove unless the line asked for it to be held.
void parse_go(char *line);

// Sends the closing statistics, the hash fullness and the bestmove line.
void report_best_move();
