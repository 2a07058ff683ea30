// Forward pruning and reductions of node_search, each governed by the search parameters.
#include "search/pruning.h"

#include <algorithm>

#include "board/make_move.h"
#include "eval/eval.h"
#include "search/iterate.h"
#include "search/node.h"
#include "search/quiescence.h"
#include "search/thread.h"

// Indexed by depth. Each further ply adds less than the one before: 130, 120, 110, 100, 90, then
// 80.
const int eval_prune_margin[EVAL_PRUNE_MAX_DEPTH + 1] = {0, 130, 250, 360, 460, 550, 630};
// Quiet moves admitted at each depth, before the per-thread allowance that prune_move_count adds.
const int move_count_limit[MOVE_COUNT_MAX_DEPTH + 1] = {0, 4, 7, 12, 19, 28};

namespace {

// The entry's bound proves the node fails high or low by the margin for g plies of missing depth.
bool entry_beyond_margin(const node_entry &entry, int alpha, int beta, int margin, int g) {
    // With a margin of 100 and g of 2, a lower bound must reach beta + 200, or an upper bound must
    // be at most alpha - 200.
    return ((entry.bound & TT_BOUND_LOWER) && entry.value >= beta + margin * g) ||
           ((entry.bound & TT_BOUND_UPPER) && entry.value <= alpha - margin * g);
}

} // namespace

bool prune_by_hash(search_thread &t, node_context &n, int *score) {
    const search_params &p = search_input.params;
    // The in_verification flag keeps the verification search from starting another one inside
    // itself.
    if (!p.hash_pruning || search_input.thread_count != 1 || t.in_verification) return false;
    const node_entry &entry = n.entry;
    const int e = entry.depth, D = p.hash_pruning_depth, M = p.hash_pruning_margin;
    if (e + D >= n.depth) {
        // With the default depth allowance of 1, a node of depth 8 accepts an entry of depth 7
        // whose value clears the window by 100.
        if (!entry_beyond_margin(entry, n.alpha, n.beta, M, n.depth - e)) return false;
        *score = entry.value;
        return true;
    }
    // Only an entry exactly one ply below that allowance gets further: depth 6 for the same node,
    // again with a margin of 100.
    if (e + D + 1 < n.depth || !entry_beyond_margin(entry, n.alpha, n.beta, M, n.depth - e - 1)) return false;
    // One ply short of trusting the entry: verify with a shallower search of this node.
    pv_line local_pv;
    t.in_verification = true;
    // The same node is searched again, so the previous move is restored and the height stays
    // unchanged.
    t.last_move = n.prev_move;
    int w = node_search(t, n.b, n.alpha, n.beta, n.depth - D, n.height, local_pv, n.kind, false);
    t.in_verification = false;
    // Only a result on the side expected for the node's kind cuts off, so a PV node never does so
    // here.
    if ((n.kind == NODE_CUT && w >= n.beta) || (n.kind == NODE_ALL && w <= n.alpha)) {
        *score = w;
        return true;
    }
    // The failed verification still pays off: its first PV move becomes the move to try first.
    n.table_move = local_pv[0];
    return false;
}

bool prune_by_eval(search_thread &t, const node_context &n, int *score) {
    const search_params &p = search_input.params;
    if (!p.eval_pruning || n.kind == NODE_PV || n.in_check || n.depth > p.eval_pruning_depth) return false;
    // The table already holds an upper bound below beta, which contradicts a static fail-high.
    if (n.table_move != MOVE_NONE && !(n.entry.bound & TT_BOUND_LOWER) && n.entry.value < n.beta)
        return false;
    // At depth 3 with beta 50 the evaluation must reach 50 + 360 = 410. The clamp keeps the index
    // inside the table whatever depth limit is set.
    const int threshold = n.beta + eval_prune_margin[std::clamp(n.depth, 0, EVAL_PRUNE_MAX_DEPTH)];
    const int s = eval_position(n.b, threshold - 1, threshold, t.eval);
    if (threshold <= s && s < SCORE_MATE_BOUND) {
        *score = s;
        return true;
    }
    return false;
}

bool prune_by_null_move(search_thread &t, const node_context &n, int *score) {
    // This test must stay first: it consumes the flag set by the parent's null move, so passing is
    // barred for one node only.
    if (!t.null_allowed) {
        t.null_allowed = true; // the node below a null move does not pass again, its children may
        return false;
    }
    const search_params &p = search_input.params;
    if (!p.null_move || n.depth < 2 || n.kind == NODE_PV) return false;
    const int R = p.null_reduction;
    board *b = n.b;
    // The table says the null move would fail.
    if (n.table_move != MOVE_NONE && (n.entry.bound & TT_BOUND_UPPER) &&
        n.depth - R - n.depth / 4 <= n.entry.depth && n.entry.value < n.beta)
        return false;
    // With few pieces left, zugzwang can make passing better than any real move, so the null
    // result would mislead.
    if (n.in_check || score_is_mate(n.beta) || b->piece_count[b->side_to_move] < 2) return false;
    search_prefetch(t, board_key_after_null(b)); // while the evaluation below is computed
    if (p.null_fail_high_only && n.depth > R + 1 && eval_position(b, n.alpha, n.beta, t.eval) < n.beta)
        return false;

    undo_info undo;
    pv_line local_pv;
    board_play_null(b, &undo);
    t.last_move = MOVE_NONE;
    t.null_allowed = false;
    // A null window suffices, as only reaching beta matters. With a reduction of 3, depth 8 is
    // searched to 8 - 2 - 3 = 3.
    int v = -node_search(t, b, -n.beta, -n.beta + 1, n.depth - n.depth / 4 - R, n.height + 1, local_pv,
                         -n.kind, false);
    // Set again here because the child may return before reaching the test that resets it.
    t.null_allowed = true;
    board_take_back_null(b, &undo);
    if (v < n.beta) return false;
    *score = std::min(v, SCORE_MATE_BOUND); // never a mate score from a null move
    return true;
}

bool prune_by_razor(search_thread &t, const node_context &n, move *pv, int *score) {
    const search_params &p = search_input.params;
    if (n.kind == NODE_PV || !p.razoring || n.in_check || n.table_move != MOVE_NONE ||
        n.depth > p.razor_depth)
        return false;
    // With the default margin, alpha 0 and depth 3 give -300 - 78 = -378. Both the evaluation and
    // the quiescence search must stay below it.
    const int threshold = n.alpha - p.razor_margin - 39 * (n.depth - 1);
    if (eval_position(n.b, threshold - 1, threshold, t.eval) >= threshold) return false;
    // The quiescence search keeps the thread's current quiet-check limit.
    const int q = quiescence_search(t, n.b, threshold - 1, threshold, 0, n.height, pv);
    if (q >= threshold) return false;
    *score = q;
    return true;
}

move iid_table_move(search_thread &t, const node_context &n) {
    if (n.kind != NODE_PV || n.depth < 3 || n.table_move != MOVE_NONE) return n.table_move;
    const int d = std::min(n.depth / 2, n.depth - 2);
    pv_line local_pv;
    t.last_move = n.prev_move;
    int w = node_search(t, n.b, n.alpha, n.beta, d, n.height, local_pv, NODE_PV, false);
    // A fail-low yields no reliable best move, so the search is repeated with alpha opened to the
    // minimum; the previous move is set again first.
    if (w <= n.alpha) {
        t.last_move = n.prev_move;
        node_search(t, n.b, -SCORE_MATE, n.beta, d, n.height, local_pv, NODE_PV, false);
    }
    return local_pv[0];
}

bool prune_history(const node_context &n, const move_facts &f) {
    if (n.kind == NODE_PV || n.depth > 6 || n.depth < 1) return false;
    // Odd depths round up to even. The default threshold of 11469 demands 70 % at depths 1 and 2,
    // 35 % at 3 and 4, and about 23 % at 5 and 6.
    const int rounded = n.depth + n.depth % 2;
    return f.success_ratio < (2 * search_input.params.history_threshold) / rounded && f.searched > n.depth &&
           !f.passed_push;
}

bool prune_move_count(const search_thread &t, const node_context &n, const move_facts &f,
                      reduction_state *rs) {
    if (n.kind == NODE_PV || n.depth > MOVE_COUNT_MAX_DEPTH || n.depth < 1 || f.forcing || f.passed_push)
        return false;
    // Lower thread ids admit more moves, so threads search different trees: with four threads at
    // depth 2, id 0 gets 10 and id 3 gets 7.
    const int limit = search_input.thread_count + move_count_limit[n.depth] - t.id - 1;
    if (rs->quiet_admitted >= limit) return true;
    rs->quiet_admitted++;
    return false;
}

int late_move_reduction(const node_context &n, const move_facts &f, int new_depth, reduction_state *rs) {
    if (!search_input.params.history_pruning || f.searched < 3 || n.depth < 3 || f.passed_push) return 0;
    if (f.forcing && rs->forcing_exempt) return 0;
    // Forcing moves stay unreduced until a quiet move gets this far; later ones, such as deferred
    // captures, take half the table's reduction.
    if (!f.forcing) rs->forcing_exempt = false;
    const int d = std::min(n.depth, REDUCTION_SIZE - 1), m = std::min(f.searched, REDUCTION_SIZE - 1);
    int r = n.kind == NODE_PV ? reduction_pv.value[d][m] : reduction_nonpv.value[d][m];
    if (f.forcing)
        r /= 2;
    else if (n.kind == NODE_CUT && new_depth - r > 1)
        r += 1;
    return r;
}
