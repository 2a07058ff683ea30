// The decisions of node_search's pruning and reductions, each governed by the search parameters.
#include "search/pruning.h"

#include <algorithm>
#include <cassert>

// Indexed by depth: a node at depth 3 needs a static value of beta + 360.
const int eval_prune_margin[EVAL_PRUNE_MAX_DEPTH + 1] = {0, 130, 250, 360, 460, 550, 630};
const int move_count_limit[MOVE_COUNT_MAX_DEPTH + 1] = {0, 4, 7, 12, 19, 28};

namespace {

// The entry's bound proves the node fails high or low by the margin for g plies of missing depth.
bool entry_beyond_margin(const node_entry &entry, int alpha, int beta, int margin, int g) {
    // With beta 50, margin 40 and g 3, a lower bound needs a value of at least 170. An exact entry
    // carries both bits and can pass either test.
    return ((entry.bound & TT_BOUND_LOWER) && entry.value >= beta + margin * g) ||
           ((entry.bound & TT_BOUND_UPPER) && entry.value <= alpha - margin * g);
}

} // namespace

table_verdict table_entry_verdict(const search_params &p, int thread_count, bool in_verification,
                                  const node_context &n, int *cut) {
    const node_entry &entry = n.entry;
    const int v = entry.value;
    int d = entry.depth, bound = entry.bound;
    // A mate score from a shallower search still holds when its bound points the same way.
    if (d < n.depth && score_is_mate(v) &&
        ((v < 0 && (bound & TT_BOUND_UPPER)) || (v > 0 && (bound & TT_BOUND_LOWER)))) {
        d = n.depth;
        // Only the side the mate proves is kept, since the missing depth could still turn up a
        // shorter mate. An exact entry thus cuts only beyond the window.
        bound = v < 0 ? TT_BOUND_UPPER : TT_BOUND_LOWER;
    }
    if (d >= n.depth) {
        if (bound == TT_BOUND_EXACT || ((bound & TT_BOUND_LOWER) && v >= n.beta) ||
            ((bound & TT_BOUND_UPPER) && v <= n.alpha)) {
            *cut = v;
            return TABLE_CUTS;
        }
        // A deep enough entry that cannot cut ends the matter here and never reaches hash pruning.
        return TABLE_GOES_ON;
    }
    // Hash pruning, by the entry's own depth.
    if (!p.hash_pruning || thread_count != 1 || in_verification) return TABLE_GOES_ON;
    const int e = entry.depth, D = p.hash_pruning_depth, M = p.hash_pruning_margin;
    if (e + D >= n.depth) {
        if (!entry_beyond_margin(entry, n.alpha, n.beta, M, n.depth - e)) return TABLE_GOES_ON;
        *cut = entry.value;
        return TABLE_CUTS;
    }
    // One ply short of trusting the entry: verify with a shallower search of this node.
    if (e + D + 1 < n.depth || !entry_beyond_margin(entry, n.alpha, n.beta, M, n.depth - e - 1))
        return TABLE_GOES_ON;
    // Only e + D + 1 == n.depth gets here, so the margin was M * D: with depth 8 and D 3, e is 4.
    // *cut stays unwritten.
    return TABLE_VERIFY;
}

bool eval_prune_applies(const search_params &p, const node_context &n) {
    if (!p.eval_pruning || n.kind == NODE_PV || n.in_check || n.depth > p.eval_pruning_depth) return false;
    // A table move whose entry has only an upper bound, below beta, contradicts the cut-off and
    // rules it out.
    return n.table_move == MOVE_NONE || (n.entry.bound & TT_BOUND_LOWER) || n.entry.value >= n.beta;
}

int eval_prune_threshold(const node_context &n) {
    // The clamp keeps the index inside the table when eval_pruning_depth exceeds its last depth;
    // deeper nodes reuse the margin 630.
    return n.beta + eval_prune_margin[std::clamp(n.depth, 0, EVAL_PRUNE_MAX_DEPTH)];
}

bool null_move_applies(const search_params &p, const node_context &n) {
    if (!p.null_move || n.depth < 2 || n.kind == NODE_PV) return false;
    // The table says the null move would fail.
    if (n.table_move != MOVE_NONE && (n.entry.bound & TT_BOUND_UPPER) &&
        n.depth - p.null_reduction - n.depth / 4 <= n.entry.depth && n.entry.value < n.beta)
        return false;
    return !n.in_check && !score_is_mate(n.beta) && n.b->piece_count[n.b->side_to_move] >= 2;
}

bool null_move_asks_eval(const search_params &p, const node_context &n) {
    return p.null_fail_high_only && n.depth > p.null_reduction + 1;
}

int null_move_depth(const search_params &p, const node_context &n) {
    // Depth 8 with a reduction of 3 gives 3; depth 2 gives -1, so the result may be zero or
    // negative. null_move_applies repeats this formula to judge the entry's depth, so change both
    // together.
    return n.depth - n.depth / 4 - p.null_reduction;
}

bool razor_applies(const search_params &p, const node_context &n) {
    return n.kind != NODE_PV && p.razoring && !n.in_check && n.table_move == MOVE_NONE &&
           n.depth <= p.razor_depth;
}

int razor_threshold(const search_params &p, const node_context &n) {
    // Depth 1 subtracts the margin alone, depth 3 the margin plus 78.
    return n.alpha - p.razor_margin - 39 * (n.depth - 1);
}

bool iid_applies(const node_context &n) {
    return n.kind == NODE_PV && n.depth >= 3 && n.table_move == MOVE_NONE;
}

int iid_depth(const node_context &n) {
    // Depth 3 gives 1 and depth 8 gives 4, so wherever iid_applies holds at least one ply remains.
    return std::min(n.depth / 2, n.depth - 2);
}

bool prune_history(const search_params &p, const node_context &n, const move_facts &f) {
    assert(!n.in_check);
    if (n.kind == NODE_PV || n.depth > 6 || n.depth < 1) return false;
    // Odd depths round up to even, so a threshold of 60 demands a ratio below 60 at depths 1 and
    // 2, 30 at 3 and 4, 20 at 5 and 6.
    const int rounded = n.depth + n.depth % 2;
    return f.success_ratio < (2 * p.history_threshold) / rounded && f.searched > n.depth && !f.passed_push;
}

bool prune_move_count(const search_thread &t, const node_context &n, const move_facts &f,
                      reduction_state *rs) {
    assert(!n.in_check);
    if (n.kind == NODE_PV || n.depth > MOVE_COUNT_MAX_DEPTH || n.depth < 1 || f.forcing || f.passed_push)
        return false;
    // One thread at depth 1 admits 4 quiet moves. Of four threads, thread 0 admits 7 and thread 3
    // admits 4, so the threads search different trees.
    const int limit = t.shared->thread_count + move_count_limit[n.depth] - t.id - 1;
    if (rs->quiet_admitted >= limit) return true;
    // Admission is counted here, so ask once per move; a second call would use up another place.
    rs->quiet_admitted++;
    return false;
}

int late_move_reduction(const search_params &p, const node_context &n, const move_facts &f, int new_depth,
                        reduction_state *rs) {
    if (!p.history_pruning || f.searched < 3 || n.depth < 3 || f.passed_push) return 0;
    if (f.forcing && rs->forcing_exempt) return 0;
    // Moves returned above leave the exemption standing, so a passed push or an early quiet move
    // does not end it.
    if (!f.forcing) rs->forcing_exempt = false;
    const int d = std::min(n.depth, REDUCTION_SIZE - 1), m = std::min(f.searched, REDUCTION_SIZE - 1);
    int r = n.kind == NODE_PV ? reduction_pv.value[d][m] : reduction_nonpv.value[d][m];
    // At depth 8 with 8 moves searched the non-PV table gives 2: a forcing move gets 1, and a
    // quiet one at a cut node 3 if new_depth is at least 4, which keeps one ply.
    if (f.forcing)
        r /= 2;
    else if (n.kind == NODE_CUT && new_depth - r > 1)
        r += 1;
    return r;
}

bool move_is_delta_prunable(move m, board *b) {
    int c = b->side_to_move;
    int from = move_from(m), to = move_to(m);
    if (piece_is_pawn(b->cell[from]) && square_relative_row(to, c) >= ROW_SEVENTH) return false;
    int victim = move_victim(m, b);
    // Masking the low two bits lets one comparison match every code that differs from WHITE_QUEEN
    // only there.
    if ((victim & ~3) == (WHITE_QUEEN & ~3)) return false;
    // A pawn on the mover's second row is one step from promoting, so taking it can be worth far
    // more than a pawn.
    if (move_kind(m) != MOVE_EN_PASSANT && piece_is_pawn(victim) && square_relative_row(to, c) <= ROW_SECOND)
        return false;
    return !move_checks_king(m, b);
}
