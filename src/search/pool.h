// The search pool: the search threads (creating, waking and parking the extra ones), the start and
// end of a search over them, and its control from the command side.
#pragma once

#include "board/move.h"
#include "search/thread.h"

// The number of search threads, 1 .. THREAD_SLOTS.
int threads_count();
// Ends the extra threads and makes `requested` threads (brought into 1 .. THREAD_SLOTS; fewer when
// the system refuses some), each with empty evaluation caches, the extra ones parked.
void threads_resize(int requested);
// Wakes every extra thread; a wake that arrives before the thread parks is kept.
void threads_resume();
// Tells the extra threads to end without waiting for them (the process is about to exit).
void threads_release();
// Empties every thread's evaluation caches (their entries were made with other weights).
void threads_clear_eval_caches();

// Clears the limits and, for every thread, its flags, counters, root state and the first
// variation's best line.
void search_clear();
// The start of every search: the shown lines cleared and the variation count taken from
// search_input.params.
void search_prepare();
// Takes m as the whole result of the search, reported as a depth-1 line (a book move).
void search_report_given_move(move m);
// Runs one search of search_input on all threads; returns when every thread is done.
void search_start();
// The thread whose first variation is played: the one that went deepest, the better value among
// equals, the lowest id among those.
const search_thread &search_best_thread();
const best_line &search_best_line();

// Control from the command side.
void search_request_stop();          // the stop flag of every thread
bool search_stop_requested();        // the stop flag of thread 0
void search_limits_clear_infinite(); // ponderhit: the search goes on under its limits
