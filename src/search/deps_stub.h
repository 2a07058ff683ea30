// Temporary declarations of the board, table, evaluation and driver interfaces until their owners'
// branches are merged. Deleted once the real headers are in.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/attack.h"
#include "board/board.h"
#include "board/exchange.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "board/move.h"
#include "board/movegen.h"
#include "eval/eval.h"
#include "search/pv.h"
#include "search/tt.h"
#include "uci/option.h"
#include "uci/util.h"

bool recognised_draw(board *b, int id);

struct search_state {
    ::board board_copy_;
    int seldepth;
    int pv_index;
    int qs_check_plies;
    int qs_check_limit;
    int last_move;
    bool in_verification;
    bool null_allowed;
    std::atomic<int64_t> nodes;
};
struct thread_control {
    int poll_countdown;
    int poll_interval;
};
extern search_state search_states[64];
extern thread_control thread_controls[64];
#include "uci/engine_hooks.h"
void search_poll(int id);
bool score_is_mate(int v);
