// Search threads and the start of a search: the position and limits every
// thread searches, the per-thread records (arrays of 64 indexed by thread id),
// creating, waking and parking the extra threads, and search_start.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "board/board.h"
#include "board/move.h"
#include "board/movegen.h"
#include "search/pv.h"
#include "base/clock.h"
#include "uci/go.h"

constexpr int THREAD_SLOTS = 64; // thread ids 0 .. 63; thread 0 is the command thread
constexpr int PV_SLOTS = 10;     // principal variations 0 .. 9
constexpr int POLL_INTERVAL = 10000;

// Thrown by search_poll to abandon a thread's search; caught only by
// search_iterate. The frames it unwinds own no resources.
struct search_abandoned {};

// The position to search and what the search derives from it.
struct search_input_record {
    ::board board;       // the position of the go; each thread searches a copy
    move_list root_list; // its legal moves, filled by search_start
    search_limits limits;
};
extern search_input_record search_input;

extern int last_pv_index;              // number of principal variations to search, minus one
extern std::atomic<bool> threads_exit; // a woken extra thread that sees it set ends
extern int thread_count;               // 1 .. 64; written only while no search runs
extern std::mutex report_lock;         // serialises report_pv

// Each thread counts down its poll_countdown at every node: one record per cache line, so that
// neighbouring threads do not keep taking the line from each other.
struct alignas(64) thread_control {
    bool can_stop;            // main thread: its first depth-1 variation is complete
    std::atomic<bool> stop;   // stop request
    std::atomic<bool> done;   // an extra thread finished its search for this go
    std::atomic<bool> exited; // an extra thread has ended
    int poll_countdown;       // nodes left until the next search_poll
    int poll_interval;        // POLL_INTERVAL
    double last_report_time;  // main thread: elapsed time of the last periodic info time line
};

// One record per thread, aligned like thread_control so that no two threads write one line.
struct alignas(64) search_state {
    ::board board;        // the thread's working copy of search_input.board
    stopwatch timer;      // started when the thread's search starts
    int seldepth;         // greatest height reached
    int pv_index;         // principal variation being searched, 0-based
    int qs_check_plies;   // "Quiescence Check Plies"
    int qs_check_limit;   // quiescence depth down to which checks are generated
    int last_move;        // move that led to the current node; 0 after a null move
    bool in_verification; // a hash-pruning verification search is running
    bool null_allowed;    // the next node may try a null move
    // Read by thread 0 while the owner searches: single writer, relaxed atomics.
    std::atomic<int64_t> nodes;
    std::atomic<double> time;     // elapsed seconds, as last computed
    std::atomic<double> nps;      // nodes / time once time >= 1 s, else 0
    std::atomic<double> cpu_load; // processor time over real time, 0 .. 1
};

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

struct best_line {
    int move;   // best root move of this variation
    int value;  // its score
    int bound;  // 1 upper bound, 2 lower bound, 3 exact
    int depth;  // iteration depth at which it was found
    pv_line pv; // the principal variation, beginning with move
};

extern thread_control thread_controls[THREAD_SLOTS];
extern search_state search_states[THREAD_SLOTS];
extern root_state root_states[THREAD_SLOTS];
extern best_line best_lines[THREAD_SLOTS][PV_SLOTS];

// Counts one node for the calling thread (only the owner writes its count).
inline void search_count_node(search_state &state) {
    state.nodes.store(state.nodes.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// Clears the limits and, for every thread below thread_count, its flags,
// counters, root state and the first variation's best line.
void search_clear();
// Creates the extra threads 1 .. thread_count - 1, parked until resumed.
void threads_create();
// Wakes every extra thread; a wake that arrives before the thread parks is kept.
void threads_resume();
// Ends every extra thread and waits until each has ended.
void threads_shutdown();
// The procedure of extra thread id.
void thread_main(int id);
// Runs one search of search_input on all threads; returns when every thread is done.
void search_start();

// Hooks for the command side.
void threads_set_exit(bool value);   // threads_exit = value
void report_lock_init();             // the lock is ready from start-up; nothing to do
void search_request_stop();          // the stop flag of every thread below thread_count
bool search_stop_requested();        // the stop flag of thread 0
void search_limits_clear_infinite(); // ponderhit: the search goes on under its limits
