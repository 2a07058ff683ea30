// Search threads: one record per thread holding everything that thread searches with (its per-ply
// records among it), and the input every thread of a search shares. The threads themselves and the
// start of a search are the pool's (search/pool.h).
#pragma once

#include <atomic>
#include <cstdint>

#include "base/clock.h"
#include "board/board.h"
#include "board/move.h"
#include "board/movegen.h"
#include "eval/eval.h"
#include "search/limits.h"
#include "search/ordering.h"
#include "search/params.h"
#include "search/pv.h"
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

// One search thread. Aligned to a cache line, so that no two threads write one line; the
// atomics are read by thread 0 while the owner searches (single writer, relaxed).
struct alignas(64) search_thread {
    int id;

    // Control.
    bool can_stop;            // thread 0: its first depth-1 variation is complete
    std::atomic<bool> stop;   // stop request
    std::atomic<bool> done;   // an extra thread finished its search for this go
    std::atomic<bool> exited; // an extra thread has ended
    int poll_countdown;       // nodes left until the next search_poll
    int poll_interval; // POLL_INTERVAL (HELPER_POLL_INTERVAL for extra threads, less under a node limit)
    double last_report_time; // thread 0: elapsed time of the last periodic info time line

    // Search state.
    ::board board;      // the working copy of the shared position
    stopwatch timer;    // started when the thread's search starts
    int seldepth;       // greatest height reached
    int pv_index;       // principal variation being searched, 0-based
    int qs_check_limit; // quiescence depth down to which checks are generated
    ply_state ply[PLY_SLOTS];
    std::atomic<int64_t> nodes;
    std::atomic<int64_t> tbhits;  // table probes that answered
    std::atomic<double> time;     // elapsed seconds, as last computed
    std::atomic<double> nps;      // nodes / time once time >= 1 s, else 0
    std::atomic<double> cpu_load; // processor time over real time, 0 .. 1

    root_state root;
    best_line best[PV_SLOTS];
    ordering_memory ordering;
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
};
extern search_shared search_input;
extern search_thread search_threads[THREAD_SLOTS];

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
    tt_prefetch(key);
    eval_key_cache_prefetch(t.eval.positions, key);
}

// The periodic check, called every poll_interval nodes; may abandon the search by throwing
// search_abandoned.
void search_poll(search_thread &t);

// Counts one node of the full-width or quiescence search down to the next periodic check.
inline void search_poll_countdown(search_thread &t) {
    if (--t.poll_countdown <= 0) {
        t.poll_countdown += t.poll_interval;
        search_poll(t);
    }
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

// The function thread 0 calls at each periodic check to serve commands that arrived meanwhile.
void search_set_poll_hook(void (*poll)());
