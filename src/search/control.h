// The control of a running search (see control.cpp): the periodic check, which may abandon a
// thread's search, the statistics each thread keeps of itself, and the totals over the threads.
#pragma once

#include <cstdint>

#include "search/reporter.h"
#include "search/thread.h"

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

// Thread t's time and processor load, now.
void search_update_stats(search_thread &t);
// Sums over the threads of the search.
int64_t search_total_nodes(const search_shared &in);
int64_t search_total_tbhits(const search_shared &in);
// The search's totals now (thread 0's time and processor load), as its reports carry them; the
// rate is the nodes over that time.
search_progress search_progress_now(const search_shared &in);
