// What bounds a search: the limits of one search, and the time budget computed from the clock
// words of a request.
#pragma once

#include <cstdint>

// The deepest iteration a search runs (a depth limit or a bench depth above it is brought to it).
constexpr int MAX_ITERATION_DEPTH = 63;

// The limits of the current search. Set before any search thread runs; during a search only
// `infinite` changes (ponderhit clears it on the command thread, the only thread that reads it).
struct search_limits {
    bool infinite;        // analysis or ponder search: only a stop request ends it
    bool has_depth_limit; // max_depth applies
    int max_depth;        // the deepest iteration to complete
    bool has_time_limit;  // soft_time and hard_time apply
    double soft_time;     // seconds: stop once this is used and the result is stable
    double hard_time;     // seconds: stop once this is used, whatever the state
    int64_t node_limit;   // above 0: stop once all threads together have searched this many nodes
};

// What the controller asks for, times already in seconds; -1 marks a value not given.
struct limits_request {
    double wtime;
    double btime;
    double winc;
    double binc;
    int movestogo;
    double movetime;
    int depth;
    int mate;
    int64_t nodes; // above 0: a node limit
    bool infinite;
    bool ponder;
};

// The engine's own settings that shape the limits.
struct limits_options {
    int fixed_depth;            // above 0 replaces depth and mate
    int fixed_time;             // above 0 replaces movetime, in seconds
    bool ponder;                // the controller may ponder: a more generous soft budget
    double move_overhead = 1.0; // seconds kept back from the own clock for the controller's lag
};

// The limits for the side to move (WHITE or BLACK); a pure computation.
search_limits limits_compute(const limits_request &request, int side_to_move, const limits_options &options);
