// Shared set-up for the search-tree tests: every table the search reads, default options and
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
#include "search/tt.h"

inline void search_tables_ready() {
    static bool done = false;
    if (!done) {
        eval_tables_ready();
        tt_allocate_megabytes(4);
        done = true;
    }
    thread_count = 1;
    search_params_read();
    reduction_tables_init();
    tt_clear();
    ordering_clear(0);
    search_state &ss = search_states[0];
    ss.seldepth = 0;
    ss.nodes = 0;
    ss.qs_check_plies = 1;
    ss.qs_check_limit = 0;
    ss.last_move = 0;
    ss.in_verification = false;
    ss.null_allowed = true;
    thread_controls[0].poll_countdown = 1 << 30;
    thread_controls[0].poll_interval = 10000;
}

inline int64_t search_nodes() {
    return search_states[0].nodes;
}

// text_move comes from movegen_support.h, move_text from board_setup.h.

inline std::vector<std::string> move_texts(const std::vector<move> &moves) {
    std::vector<std::string> texts;
    for (move m : moves) texts.push_back(move_text(m));
    return texts;
}
