// Stand-ins for the board, evaluation, table and search modules until their code is merged.
// Each group goes as soon as its owner's definitions arrive.
#include "uci/engine_hooks.h"

// Evaluation.
void king_distance_init() {}

// Book.
void book_reset_state() {}
void book_reload() {}

// Search threads.
int thread_count = 1;
void search_clear() {}
void threads_create() {}
void threads_resume() {}
void threads_shutdown() {}
void threads_set_exit(bool) {}
void report_lock_init() {}
void search_request_stop() {}
bool search_stop_requested() {
    return false;
}
void search_limits_clear_infinite() {}
