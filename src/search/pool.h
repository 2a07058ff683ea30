// The search pool: the search threads (creating, waking and parking the extra ones), the start and
// end of a search over them, and its control from the command side.
#pragma once

#include <atomic>

#include "board/move.h"
#include "search/thread.h"

struct park_slot;

// The search threads and what they share. Lives as long as the program (its owner never destroys
// it, so that parked threads never block the process's exit).
struct search_pool {
    search_shared input;
    search_thread threads[THREAD_SLOTS];
    search_display display;
    // Threads that exist now: thread 0 and the extra threads 1 .. thread_total - 1. Changed only by
    // the command thread while no search runs.
    int thread_total = 1;
    std::atomic<bool> exiting{false}; // a woken extra thread that sees it set ends
    park_slot *park = nullptr;        // one wake flag for each extra thread, made by the first resize
    eval_weights weights;             // the evaluation's, which every thread's evaluation record holds
};

// The number of search threads, 1 .. THREAD_SLOTS.
int threads_count(const search_pool &pool);
// Ends the extra threads and makes `requested` threads (brought into 1 .. THREAD_SLOTS; fewer when
// the system refuses some), each with empty evaluation caches, the extra ones parked.
void threads_resize(search_pool &pool, int requested);
// Wakes every extra thread for a search; a wake that arrives before the thread parks is kept.
void threads_resume(search_pool &pool);
// Tells the extra threads to end without waiting for them (the process is about to exit).
void threads_release(search_pool &pool);
// Gives every thread's evaluation these weights, with its caches emptied (their entries were made
// with the old ones); threads made later take them too.
void threads_set_eval_weights(search_pool &pool, const eval_weights &weights);
// The reporter every later search reports to; nullptr for the silent one. Only while no search runs.
void search_set_reporter(search_pool &pool, const search_reporter *reporter);
// What thread 0 calls at each periodic check to serve waiting commands (nullptr: nothing).
void search_set_poll_hook(search_pool &pool, void (*poll)(void *context), void *context);

// Clears the limits and every thread's per-search part.
void search_clear(search_pool &pool);
// The start of every search: the shown lines cleared and the variation count taken from
// pool.input.params.
void search_prepare(search_pool &pool);
// Takes m as the whole result of the search, reported as a depth-1 line (a book move).
void search_report_given_move(search_pool &pool, move m);
// Runs one search of pool.input on all threads; returns when every thread is done.
void search_start(search_pool &pool);
// The thread whose first variation is played: the one that went deepest, the better value among
// equals, the lowest id among those.
const search_thread &search_best_thread(const search_pool &pool);
const best_line &search_best_line(const search_pool &pool);

// What the protocol layer asks of a search that has ended.
// Every thread's time and processor load, as the search's last lines show them.
void search_finish_statistics(search_pool &pool);
// The search's totals over its threads: its nodes, and its whole progress record.
int64_t search_nodes(const search_pool &pool);
search_progress search_progress_of(const search_pool &pool);
// Thread 0's variations at the end of the deepest iteration that completed all of them (see
// search_complete_set); and its first variation as it stands.
int search_last_complete_set(const search_pool &pool, const best_line **lines);
const best_line &search_main_line(const search_pool &pool);
// Shows the lines that make the last set shown begin with record, the variation played (see
// report_played_set): as thread 0's when it was chosen among thread 0's own, else as the best
// thread's (only when the search had more than one thread).
void search_show_played_set(const search_pool &pool, const best_line &record, bool from_thread_0);

// Control from the command side.
void search_request_stop(search_pool &pool);          // the stop flag of every thread
bool search_stop_requested(const search_pool &pool);  // the stop flag of thread 0
void search_limits_clear_infinite(search_pool &pool); // ponderhit: the search goes on under its limits
