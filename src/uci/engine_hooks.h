// What the command side calls in the board, evaluation, table and search modules: the fixed
// tables filled at start-up, the option-dependent set-up and the search's flags.
#pragma once

#include "board/board.h"

// Fixed tables filled once at start-up, before any option is read.
void tt_init();
void book_reset_state();

// Option-dependent set-up.
void book_reload();
void tt_allocate();
void tt_release();
void tt_clear();
void pawn_init();
void pawn_alloc();
void pawn_free();
void pawn_read_options();
void material_init();
void material_alloc();
void material_free();
void material_read_options();
void piece_square_init();
void eval_init();
void eval_read_options();

// Search threads. thread_count is the number of search threads, 1 .. 64.
extern int thread_count;
void search_clear();
void threads_create();
void threads_resume();
void threads_shutdown();

// The search's own state, reached through these small hooks.
void threads_set_exit(bool value);   // threads_exit = value
void report_lock_init();             // make the lock of the search reports ready
void search_request_stop();          // set the stop flag of threads 0 .. thread_count - 1
bool search_stop_requested();        // the stop flag of thread 0
void search_limits_clear_infinite(); // search_limits.infinite = false
