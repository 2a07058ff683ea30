// Shared set-up for the search-tree tests: the program's start-up, default options and
// parameters, an empty transposition table, and fresh state for thread 0.
#pragma once

#include <string>
#include <vector>

#include "board/exchange.h"
#include "board/movegen.h"
#include "eval_setup.h"
#include "movegen_support.h"
#include "search/node.h"
#include "search/ordering.h"
#include "search/pruning.h"
#include "search/pool.h"
#include "search/thread.h"
#include "search/tt.h"
#include "uci/settings.h"

// The search parameters every search-tree test starts from: those of the default options.
inline search_params &test_params() {
    return test_engine().pool.input.params;
}

inline search_thread &test_thread() {
    return test_engine().pool.threads[0];
}

inline void search_tables_ready() {
    static bool done = false;
    eval_tables_ready();
    // One thread with its caches, and a table of 4 MB, whatever other tests left (setoption
    // resizes both).
    if (!done || threads_count(test_engine().pool) != 1) threads_resize(test_engine().pool, 1);
    if (test_engine().table.size != tt_entry_count_for(4) + 3) tt_allocate_megabytes(test_engine().table, 4);
    done = true;
    test_engine().pool.input.params = settings_search_params(test_engine().options);
    test_engine().pool.input.thread_count = threads_count(test_engine().pool);
    tt_clear(test_engine().table);
    search_thread &t = test_thread();
    ordering_clear(t.ordering);
    eval_cache_clear(&t.eval);
    t.seldepth = 0;
    t.nodes = 0;
    t.qs_check_limit = 0;
    for (ply_state &ply : t.ply) ply = ply_state{MOVE_NONE, true, false, false, {MOVE_NONE}};
    t.poll_countdown = 1 << 30;
    t.poll_interval = 10000;
}

inline int64_t search_nodes() {
    return test_thread().nodes;
}

// text_move comes from movegen_support.h, move_text from board_setup.h.

inline std::vector<std::string> move_texts(const std::vector<move> &moves) {
    std::vector<std::string> texts;
    for (move m : moves) texts.push_back(move_text(m));
    return texts;
}
