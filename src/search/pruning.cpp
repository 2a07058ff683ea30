// Forward pruning and reductions of node_search, each governed by search_params.
#include "search/pruning.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "board/make_move.h"
#include "eval/eval.h"
#include "search/iterate.h"
#include "search/node.h"
#include "search/quiescence.h"
#include "search/thread.h"

int reduction_pv[REDUCTION_SIZE][REDUCTION_SIZE];
int reduction_nonpv[REDUCTION_SIZE][REDUCTION_SIZE];
const int eval_prune_margin[EVAL_PRUNE_MAX_DEPTH + 1] = {0, 130, 250, 360, 460, 550, 630};
const int move_count_limit[MOVE_COUNT_MAX_DEPTH + 1] = {0, 4, 7, 12, 19, 28};

namespace {

std::once_flag reduction_once;

int reduction_value(double quotient) {
    return quotient < 1.0 ? 0 : (int)std::floor(quotient);
}

// The entry's bound proves the node fails high or low by the margin for g plies of missing depth.
bool entry_beyond_margin(const node_entry &entry, int alpha, int beta, int margin, int g) {
    return ((entry.bound & 2) && entry.value >= beta + margin * g) ||
           ((entry.bound & 1) && entry.value <= alpha - margin * g);
}

} // namespace

void reduction_tables_init() {
    std::call_once(reduction_once, [] {
        for (int d = 0; d < REDUCTION_SIZE; d++)
            for (int m = 0; m < REDUCTION_SIZE; m++) {
                if (d == 0 || m == 0) {
                    reduction_pv[d][m] = reduction_nonpv[d][m] = 0;
                    continue;
                }
                double ld = std::log((double)d), lm = std::log((double)m);
                reduction_pv[d][m] = reduction_value(ld * lm / 3.0);
                reduction_nonpv[d][m] = reduction_value(lm * (1.0 + ld) / 2.5);
            }
    });
}

bool prune_by_hash(board *b, int alpha, int beta, int depth, int height, int kind, const node_entry &entry,
                   uint16_t *table_move, int prev_move, int id, int *score) {
    search_state &ss = search_states[id];
    if (!search_params.hash_pruning || thread_count != 1 || ss.in_verification) return false;
    const int e = entry.depth, D = search_params.hash_pruning_depth, M = search_params.hash_pruning_margin;
    if (e + D >= depth) {
        if (!entry_beyond_margin(entry, alpha, beta, M, depth - e)) return false;
        *score = entry.value;
        return true;
    }
    if (e + D + 1 < depth || !entry_beyond_margin(entry, alpha, beta, M, depth - e - 1)) return false;
    // One ply short of trusting the entry: verify with a shallower search of this node.
    pv_line local_pv;
    ss.in_verification = true;
    ss.last_move = prev_move;
    int w = node_search(b, alpha, beta, depth - D, height, local_pv, kind, false, id);
    ss.in_verification = false;
    if ((kind == NODE_CUT && w >= beta) || (kind == NODE_ALL && w <= alpha)) {
        *score = w;
        return true;
    }
    *table_move = local_pv[0];
    return false;
}

bool prune_by_eval(board *b, int beta, int depth, int kind, bool in_check, const node_entry &entry,
                   uint16_t table_move, int id, int *score) {
    if (!search_params.eval_pruning || kind == NODE_PV || in_check ||
        depth > search_params.eval_pruning_depth)
        return false;
    if (table_move != MOVE_NONE && !(entry.bound & 2) && entry.value < beta) return false;
    const int t = beta + eval_prune_margin[std::clamp(depth, 0, EVAL_PRUNE_MAX_DEPTH)];
    const int s = eval_position(b, t - 1, t, id);
    if (t <= s && s < SCORE_MATE_BOUND) {
        *score = s;
        return true;
    }
    return false;
}

bool prune_by_null_move(board *b, int alpha, int beta, int depth, int height, int kind, bool in_check,
                        const node_entry &entry, uint16_t table_move, int id, int *score) {
    search_state &ss = search_states[id];
    if (!ss.null_allowed) {
        ss.null_allowed = true; // the node below a null move does not pass again, its children may
        return false;
    }
    if (!search_params.null_move || depth < 2 || kind == NODE_PV) return false;
    const int R = search_params.null_reduction;
    // The table says the null move would fail.
    if (table_move != MOVE_NONE && (entry.bound & 1) && depth - R - depth / 4 <= entry.depth &&
        entry.value < beta)
        return false;
    if (in_check || score_is_mate(beta) || b->piece_count[b->side_to_move] < 2) return false;
    if (search_params.null_fail_high_only && depth > R + 1 && eval_position(b, alpha, beta, id) < beta)
        return false;

    undo_info undo;
    pv_line local_pv;
    board_play_null(b, &undo);
    ss.last_move = MOVE_NONE;
    ss.null_allowed = false;
    int v = -node_search(b, -beta, -beta + 1, depth - depth / 4 - R, height + 1, local_pv, -kind, false, id);
    ss.null_allowed = true;
    board_take_back_null(b, &undo);
    if (v < beta) return false;
    *score = std::min(v, SCORE_MATE_BOUND); // never a mate score from a null move
    return true;
}

bool prune_by_razor(board *b, int alpha, int depth, int height, int kind, bool in_check, uint16_t table_move,
                    uint16_t *pv, int id, int *score) {
    if (kind == NODE_PV || !search_params.razoring || in_check || table_move != MOVE_NONE ||
        depth > search_params.razor_depth)
        return false;
    const int t = alpha - search_params.razor_margin - 39 * (depth - 1);
    if (eval_position(b, t - 1, t, id) >= t) return false;
    // The quiescence search keeps the thread's current quiet-check limit.
    const int q = quiescence_search(b, t - 1, t, 0, height, pv, id);
    if (q >= t) return false;
    *score = q;
    return true;
}

uint16_t iid_table_move(board *b, int alpha, int beta, int depth, int height, int kind, uint16_t table_move,
                        int prev_move, int id) {
    if (kind != NODE_PV || depth < 3 || table_move != MOVE_NONE) return table_move;
    search_state &ss = search_states[id];
    const int d = std::min(depth / 2, depth - 2);
    pv_line local_pv;
    ss.last_move = prev_move;
    int w = node_search(b, alpha, beta, d, height, local_pv, NODE_PV, false, id);
    if (w <= alpha) {
        ss.last_move = prev_move;
        node_search(b, -SCORE_MATE, beta, d, height, local_pv, NODE_PV, false, id);
    }
    return local_pv[0];
}

bool prune_history(int depth, int kind, int searched, int success_ratio, bool passed_pawn_move) {
    if (kind == NODE_PV || depth > 6 || depth < 1) return false;
    const int rounded = depth + depth % 2;
    return success_ratio < (2 * search_params.history_threshold) / rounded && searched > depth &&
           !passed_pawn_move;
}

bool prune_move_count(int depth, int kind, bool forcing, bool passed_pawn_move, reduction_state *rs, int id) {
    if (kind == NODE_PV || depth > MOVE_COUNT_MAX_DEPTH || depth < 1 || forcing || passed_pawn_move)
        return false;
    const int limit = thread_count + move_count_limit[depth] - id - 1;
    if (rs->quiet_admitted >= limit) return true;
    rs->quiet_admitted++;
    return false;
}

int late_move_reduction(int depth, int new_depth, int kind, int searched, bool forcing, bool passed_pawn_move,
                        reduction_state *rs) {
    if (!search_params.history_pruning || searched < 3 || depth < 3 || passed_pawn_move) return 0;
    if (forcing && rs->forcing_exempt) return 0;
    if (!forcing) rs->forcing_exempt = false;
    const int d = std::min(depth, REDUCTION_SIZE - 1), n = std::min(searched, REDUCTION_SIZE - 1);
    int r = kind == NODE_PV ? reduction_pv[d][n] : reduction_nonpv[d][n];
    if (forcing)
        r /= 2;
    else if (kind == NODE_CUT && new_depth - r > 1)
        r += 1;
    return r;
}
