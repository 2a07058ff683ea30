// Search threads: one record per thread holding everything that thread searches with (its per-ply
// records among it), and the input every thread of a search shares. The threads themselves and the
// start of a search are the pool's (search/pool.h).
#pragma once

#include <atomic>
#include <cstdint>

#include "base/clock.h"
#include "base/relaxed.h"
#include "board/board.h"
#include "board/move.h"
#include "board/movegen.h"
#include "eval/eval.h"
#include "search/display.h"
#include "search/limits.h"
#include "search/ordering.h"
#include "search/params.h"
#include "search/pv.h"
#include "search/reporter.h"
#include "search/tablebase.h"
#include "search/tt.h"

constexpr int THREAD_SLOTS = 64; // thread ids 0 .. 63; thread 0 is the command thread
constexpr int POLL_INTERVAL = 10000;
// An extra thread only looks at its stop flag when it polls: often, so that a stop reaches it
// within microseconds and costs the same on any number of threads.
constexpr int HELPER_POLL_INTERVAL = 32;

// Thrown by search_poll to abandon a thread's search; caught only by
// search_iterate. The frames it unwinds own no resources.
struct search_abandoned {};

// The root of a thread's search.
struct root_state {
    move_list list;    // the thread's copy of the root list; values are the root scores
    int depth;         // depth of the current iteration
    ::move move;       // root move being searched
    int move_index;    // its index in list
    int move_count;    // number of root moves
    int last_value;    // best value at the end of the previous iteration
    bool bad;          // the reported value dropped by 50 or more in this iteration
    bool bad_previous; // bad as it stood after the previous iteration
    bool changed;      // a later root move beat the first one in this iteration
    bool easy;         // at depth 1 the best move led the second by 150 or more
    bool time_up;      // stop at the next opportunity
};

// The result of one principal variation.
struct best_line {
    ::move move; // best root move of this variation
    int value;   // its score
    int bound;   // a TT_BOUND_* code
    int depth;   // iteration depth at which it was found
    pv_line pv;  // the principal variation, beginning with move
};

// What the search keeps for each node on the path from the root, indexed by height: written by
// the parent for each move it searches (the root for its children), read and updated by the node.
// A search the node makes of its own position (a verification or a shallower search for a move to
// try first) runs at the same height, on the same record.
struct ply_state {
    ::move move;           // the move that led here; MOVE_NONE after a null move
    bool null_allowed;     // the node may try a null move (not right after one)
    bool capture_extended; // the move here was a capture the parent extended
    bool in_verification;  // a hash-pruning verification search runs at or above this node
    pv_line pv;            // the node's principal variation
};
constexpr int PLY_SLOTS = PV_LINE_SIZE + 1; // heights 0 .. HEIGHT_LIMIT, and the children of the last

struct search_shared;

// What thread 0 keeps of the lines it shows: the shown variations in display order, and its
// variations at the end of the deepest iteration that completed all of them, so that a choice
// among them compares lines of one depth (none until one has).
struct search_display {
    display_table shown;
    best_line complete_set[PV_SLOTS];
    int complete_count = 0;
};

// What a search thread clears for every search, by one assignment of a blank record. The relaxed
// values are read by thread 0 while the owner searches (single writer).
struct search_run {
    // Control.
    bool can_stop = false;     // thread 0: its first depth-1 variation is complete
    relaxed<bool> stop{false}; // stop request
    int poll_countdown = 0;    // nodes left until the next search_poll
    int poll_interval = 0; // POLL_INTERVAL (HELPER_POLL_INTERVAL for extra threads, less under a node limit)
    double last_report_time = 0.0; // thread 0: elapsed time of the last periodic info time line

    // Search state.
    ::board board{};        // the working copy of the shared position
    stopwatch timer{};      // started when the thread's search starts
    int seldepth = 0;       // greatest height reached
    int pv_index = 0;       // principal variation being searched, 0-based
    int qs_check_limit = 0; // quiescence depth down to which checks are generated
    ply_state ply[PLY_SLOTS]{};
    relaxed<int64_t> nodes;
    relaxed<int64_t> tbhits;  // table probes that answered
    relaxed<double> time;     // elapsed seconds, as last computed
    relaxed<double> cpu_load; // processor time over real time, 0 .. 1

    root_state root{};
    best_line best[PV_SLOTS]{};
};

// One search thread: its per-search part (search_run, cleared for every search) and what lives
// as long as the thread count (its identity, its evaluation caches, the flags of its system
// thread). Aligned to a cache line, so that no two threads write one line.
struct alignas(64) search_thread : search_run {
    int id = 0;
    const search_shared *shared = nullptr; // what every thread of the search reads
    tt_table *table = nullptr;             // shared->table, one step nearer for the hot path
    std::atomic<bool> done{false};         // an extra thread finished its search for this go
    std::atomic<bool> exited{false};       // an extra thread has ended
    ordering_memory ordering;              // cleared by the thread when its search starts
    eval_cache eval;
};

// What every thread of a search reads: written before any of them wakes, and during the search
// only limits.infinite changes (see search_limits).
struct search_shared {
    ::board board;       // the position of the go; each thread searches a copy
    move_list root_list; // its legal moves, filled by search_start
    search_limits limits;
    search_params params;
    int last_pv_index;    // number of principal variations to search, minus one
    int last_shown_index; // number of them shown, minus one (at most last_pv_index)
    int thread_count = 1; // threads of this search (of the pool between searches)
    move_list only_moves; // legal root moves the search is restricted to; none: all of them
    // The tables' verdict on the root moves kept (size 0: the root is not in the tables).
    tablebase_root_verdict root_verdict;
    tt_table *table = nullptr;              // the transposition table all threads share
    const search_thread *threads = nullptr; // all of them, for the totals of their counters
    search_display *display = nullptr;      // written by thread 0 alone
    // What thread 0 calls at each periodic check to serve waiting commands (none: nothing).
    const search_reporter *reporter = &SEARCH_SILENT; // the engine's, set between searches
    void (*poll_hook)(void *context) = nullptr;
    void *poll_context = nullptr;
};

// Counts one node for the calling thread (only the owner writes its count).
inline void search_count_node(search_thread &t) {
    t.nodes.store(t.nodes.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}
// Counts one table probe that answered, likewise.
inline void search_count_tbhit(search_thread &t) {
    t.tbhits.store(t.tbhits.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// Fetches what the search of the position with this key will read first, its table cluster and
// its evaluation memo slot, while the move that leads there is still being weighed.
inline void search_prefetch(const search_thread &t, hash_key key) {
    tt_prefetch(*t.table, key);
    eval_key_cache_prefetch(t.eval.positions, key);
}

// The record of the child reached by m from the node at height: set up for the child's search.
inline ply_state &search_enter_child(search_thread &t, int height, move m, bool capture_extended) {
    ply_state &child = t.ply[height + 1];
    child.move = m;
    child.null_allowed = m != MOVE_NONE;
    child.capture_extended = capture_extended;
    child.in_verification = t.ply[height].in_verification;
    return child;
}
