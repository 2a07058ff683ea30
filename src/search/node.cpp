// node_search: the principal-variation search below the root, read top to bottom in one numbered
// outline: table cut-offs, endgame-table verdicts, forward pruning, the moves with their extensions
// and reductions, and the quiescence search at the horizon. Every step that searches again (the
// hash-pruning verification, the null move, razoring's quiescence search, internal iterative
// deepening and the moves) is here; what each step decides comes from pruning.h.
#include "search/node.h"

#include <algorithm>
#include <cassert>

#include "board/attack.h"
#include "board/exchange.h"
#include "board/rules.h"
#include "board/make_move.h"
#include "eval/eval.h"
#include "search/draw.h"
#include "search/ordering.h"
#include "search/pruning.h"
#include "search/quiescence.h"
#include "search/tablebase.h"
#include "search/thread.h"
#include "search/tt.h"

namespace {

// The two sides' piece counts (kings included, pawns not) are {small, small + 1} in either order.
inline bool counts_are(const board *b, int small) {
    int a = b->piece_count[WHITE], c = b->piece_count[BLACK];
    return (a == small && c == small + 1) || (a == small + 1 && c == small);
}

// The table entry of the node into n.entry and n.table_move.
void node_read_entry(tt_table &table, node_context &n) {
    node_entry &entry = n.entry;
    tt_hit hit;
    entry.found = tt_probe(table, n.b->position_key, &hit);
    if (!entry.found) return;
    entry.move = hit.move;
    entry.depth = hit.depth;
    entry.bound = hit.bound;
    entry.value = score_from_tt(hit.value, n.height);
    n.table_move = entry.move;
}

// A search of the node's own position at its height (a verification, or a shallower search for a
// move to try first), without the capture-extension flag; its line is left in the node's record
// for the caller, whose own line stays empty.
int node_search_again(search_thread &t, const node_context &n, int alpha, int beta, int depth, node_kind kind,
                      move *first) {
    ply_state &ply = t.ply[n.height];
    const bool capture_extended = ply.capture_extended;
    ply.capture_extended = false;
    const int v = node_search(t, alpha, beta, depth, n.height, kind);
    ply.capture_extended = capture_extended;
    *first = ply.pv[0];
    ply.pv[0] = MOVE_NONE;
    return v;
}

// The endgame tables' verdict at a node with few enough men, no castling rights, a half-move clock
// of 0 and depth enough. True, with *cut, when it decides the node (stored in the table);
// otherwise a win raises *floor (and alpha) and a loss lowers *ceiling, which the node's result
// then keeps to.
bool node_probe_tablebase(search_thread &t, node_context &n, int *cut, int *floor, int *ceiling) {
    const search_params &p = t.shared->params;
    const board *b = n.b;
    if (b->men_count > p.tablebase_men || b->halfmove_clock != 0 || b->castling != 0 ||
        n.depth < p.tablebase_depth)
        return false;
    int wdl;
    if (!tablebase_probe_wdl(b, &wdl)) return false;
    search_count_tbhit(t);
    if (!p.tablebase_rule50) wdl = wdl > 0 ? TABLEBASE_WIN : wdl < 0 ? TABLEBASE_LOSS : TABLEBASE_DRAW;
    const int v = wdl == TABLEBASE_WIN    ? SCORE_TB_WIN - n.height
                  : wdl == TABLEBASE_LOSS ? n.height - SCORE_TB_WIN
                                          : 0;
    const int bound = wdl == TABLEBASE_WIN    ? TT_BOUND_LOWER
                      : wdl == TABLEBASE_LOSS ? TT_BOUND_UPPER
                                              : TT_BOUND_EXACT;
    if (bound == TT_BOUND_EXACT || (bound == TT_BOUND_LOWER && v >= n.beta) ||
        (bound == TT_BOUND_UPPER && v <= n.alpha)) {
        tt_store(*t.table, b->position_key, MOVE_NONE, n.depth + 6, bound, score_to_tt(v, n.height));
        *cut = v;
        return true;
    }
    if (bound == TT_BOUND_LOWER) {
        *floor = v;
        n.alpha = std::max(n.alpha, v);
    } else {
        *ceiling = v;
    }
    return false;
}

// The ordering memory learns from the node's best move.
void node_remember(search_thread &t, const node_context &n, move best_move, int best_value,
                   const move *searched, int searched_count) {
    if (best_move == MOVE_NONE) return;
    ordering_memory &memory = t.ordering;
    history_on_best(memory, best_move, n.b, n.depth, n.height);
    if (best_value >= n.beta && !move_is_forcing(best_move, n.b)) {
        counter_move_store(memory, best_move, n.prev_move, n.b);
        for (int i = 0; i < searched_count - 1; i++) {
            history_count(memory, searched[i], n.b, false);
            history_on_fail(memory, searched[i], n.b, n.depth);
        }
        history_count(memory, best_move, n.b, true);
    }
}

node_kind child_kind(node_kind kind) {
    return static_cast<node_kind>(-kind);
}

} // namespace

void search_thread_begin(search_thread &t) {
    t.qs_check_limit = 1 - t.shared->params.qs_check_plies;

    move_list *root_list = &t.root.list;
    move_list_rank_by_move(root_list);
    move_list_sort(root_list);
    t.ply[0].move = MOVE_NONE;
    tt_hit hit;
    const move table_move = tt_probe(*t.table, t.board.position_key, &hit) ? hit.move : MOVE_NONE;
    root_order(root_list, &t.board, table_move, t.ordering);
    move_list_sort(root_list);
}

int node_new_depth(board *b, move m, int depth, node_kind kind, bool capture_extended, bool single_reply,
                   bool *child_flag) {
    *child_flag = false;
    bool pv = kind == NODE_PV;
    int captured = move_kind(m) == MOVE_CASTLE ? EMPTY : b->cell[move_to(m)]; // empty for en passant
    // 1. A PV capture of a piece that leaves few pieces.
    if (pv && captured != EMPTY && !piece_is_pawn(captured) && (counts_are(b, 1) || counts_are(b, 2)))
        return depth;
    // 2. The only reply to check.
    if (single_reply) return depth;
    // 3. A check: always in a PV node, elsewhere when it does not lose material.
    bool gives_check = move_checks_king(m, b);
    if (gives_check && (pv || exchange_eval(m, b) >= -100)) return depth;
    // 4. A PV pawn move that leaves a passed pawn.
    if (pv && !gives_check && move_is_passed_pawn_push(m, b)) return depth;
    if (!move_takes(m, b)) return depth - 1;
    // 5. A PV capture that does not lose material, unless the move here was itself such a capture.
    if (pv && !capture_extended && exchange_eval(m, b) >= -100) {
        *child_flag = true;
        return depth;
    }
    // 6. A capture of a piece that leaves three pieces in all.
    if (captured != EMPTY && !piece_is_pawn(captured) && (move_kind(m) & MOVE_PROMOTION) == 0 &&
        b->piece_count[WHITE] + b->piece_count[BLACK] == 3)
        return depth;
    return depth - 1;
}

int node_search(search_thread &t, int alpha, int beta, int depth, int height, node_kind kind) {
    assert(alpha < beta && height >= 1 && height <= HEIGHT_LIMIT); // t.ply[height + 1] is a child's
    const search_params &p = t.shared->params;
    board *b = &t.board;
    ply_state &ply = t.ply[height];

    // 1. The horizon.
    if (depth <= 0) {
        t.qs_check_limit = kind == NODE_PV ? -p.qs_check_plies : 1 - p.qs_check_plies;
        return quiescence_search(t, alpha, beta, 0, height);
    }

    // 2. Statistics and the periodic check.
    node_context n{};
    n.b = b;
    n.depth = depth;
    n.height = height;
    n.kind = kind;
    n.prev_move = ply.move;
    t.seldepth = std::max(t.seldepth, height);
    search_count_node(t);
    ply.pv[0] = MOVE_NONE;
    search_poll_countdown(t);

    // 3. Draws.
    if (position_is_drawn(b) || recognised_draw(b, t.eval)) return 0;

    // 4. Mate-distance pruning.
    if (int cut; mate_distance_prune(b, height, &alpha, &beta, &cut)) return cut;
    n.alpha = alpha;
    n.beta = beta;

    // 5. The transposition table: an entry deep enough decides a non-PV node; one a little short
    // may, by hash pruning, at once or after a verification search of the node at less depth.
    node_read_entry(*t.table, n);
    if (n.entry.found && kind != NODE_PV) {
        int cut;
        switch (table_entry_verdict(p, t.shared->thread_count, ply.in_verification, n, &cut)) {
        case TABLE_GOES_ON:
            break;
        case TABLE_CUTS:
            return cut;
        case TABLE_VERIFY: {
            ply.in_verification = true;
            move first;
            const int w =
                node_search_again(t, n, n.alpha, n.beta, depth - p.hash_pruning_depth, kind, &first);
            ply.in_verification = false;
            if ((kind == NODE_CUT && w >= n.beta) || (kind == NODE_ALL && w <= n.alpha)) return w;
            n.table_move = first;
            break;
        }
        }
    }

    // 6. The endgame tables.
    int floor = -SCORE_MATE, ceiling = SCORE_MATE;
    if (int cut; node_probe_tablebase(t, n, &cut, &floor, &ceiling)) return cut;

    // 7. The height limit.
    if (height >= HEIGHT_LIMIT) return eval_position(b, alpha, beta, t.eval);

    // 8. Check.
    checkers chk;
    find_king_checkers(&chk, b);
    n.in_check = chk.count > 0;

    // 9. The static cut-off: the evaluation clears beta by the depth's margin.
    if (eval_prune_applies(p, n)) {
        const int threshold = eval_prune_threshold(n);
        const int s = eval_position(b, threshold - 1, threshold, t.eval);
        if (threshold <= s && s < SCORE_MATE_BOUND) return s;
    }

    int best_value = SCORE_UNKNOWN;
    move best_move = MOVE_NONE;
    // 10. The null move; one that fails high is stored as the node's result. The node right after
    // a null move does not try one (and a search of its own position then may).
    bool null_failed_high = false;
    if (!ply.null_allowed) {
        ply.null_allowed = true;
    } else if (null_move_applies(p, n)) {
        search_prefetch(t, board_key_after_null(b)); // while the evaluation below is computed
        if (!null_move_asks_eval(p, n) || eval_position(b, n.alpha, n.beta, t.eval) >= n.beta) {
            undo_info undo;
            board_play_null(b, &undo);
            search_enter_child(t, height, MOVE_NONE, false);
            const int v =
                -node_search(t, -n.beta, -n.beta + 1, null_move_depth(p, n), height + 1, child_kind(kind));
            board_take_back_null(b, &undo);
            if (v >= n.beta) {
                best_value = std::min(v, SCORE_MATE_BOUND); // never a mate score from a null move
                null_failed_high = true;
            }
        }
    }

    if (!null_failed_high) {
        // 11. Razoring: far below alpha, a quiescence search that confirms it ends the node.
        if (razor_applies(p, n)) {
            const int threshold = razor_threshold(p, n);
            if (eval_position(b, threshold - 1, threshold, t.eval) < threshold) {
                // The quiescence search keeps the thread's current quiet-check limit.
                const int q = quiescence_search(t, threshold - 1, threshold, 0, height);
                if (q < threshold) return q;
            }
        }

        // 12. Internal iterative deepening: a PV node without a table move searches itself less
        // deep for one (again with the full window below alpha when that fails low).
        if (iid_applies(n)) {
            const int d = iid_depth(n);
            move first;
            const int w = node_search_again(t, n, n.alpha, n.beta, d, NODE_PV, &first);
            if (w <= n.alpha) node_search_again(t, n, -SCORE_MATE, n.beta, d, NODE_PV, &first);
            n.table_move = first;
        }

        // 13. The moves, in the picker's order, each searched with its extension or reduction;
        // a reduced move that fails high, and a move that beats alpha in a null window, are
        // searched again.
        move_picker picker;
        picker_init(&picker, t.ordering, b, &chk, depth, height, n.table_move, n.prev_move);
        const bool single_reply = n.in_check && picker.list.size == 1;
        move searched[MOVE_LIST_CAPACITY];
        int searched_count = 0;
        reduction_state rs{true, 0};
        int node_alpha = n.alpha;
        node_kind move_kind_now = kind;
        move m;
        while ((m = picker_next(&picker)) != MOVE_NONE) {
            search_prefetch(t, board_key_after(b, m));
            bool child_flag;
            const int new_depth =
                node_new_depth(b, m, depth, move_kind_now, ply.capture_extended, single_reply, &child_flag);

            int r = 0;
            if (!n.in_check && new_depth != depth) {
                n.kind = move_kind_now;
                const move_facts facts{searched_count, move_is_forcing(m, b), move_is_passed_pawn_push(m, b),
                                       picker.success_ratio};
                if (prune_history(p, n, facts)) continue;
                if (prune_move_count(t, n, facts, &rs)) continue;
                r = late_move_reduction(p, n, facts, new_depth, &rs);
            }

            undo_info undo;
            board_play_move(b, m, &undo);
            const ply_state &child = search_enter_child(t, height, m, child_flag);
            const int child_alpha = -n.beta, child_beta = -node_alpha;
            int v;
            if (move_kind_now != NODE_PV || best_value == SCORE_UNKNOWN) {
                v = -node_search(t, child_alpha, child_beta, new_depth - r, height + 1,
                                 child_kind(move_kind_now));
                if (r > 0 && v >= n.beta)
                    v = -node_search(t, child_alpha, child_beta, new_depth, height + 1,
                                     child_kind(move_kind_now));
            } else {
                v = -node_search(t, child_beta - 1, child_beta, new_depth - r, height + 1, NODE_CUT);
                if (v > node_alpha) {
                    v = -node_search(t, child_alpha, child_beta, new_depth - r, height + 1, NODE_PV);
                    if (r > 0 && v >= n.beta)
                        v = -node_search(t, child_alpha, child_beta, new_depth, height + 1, NODE_PV);
                }
            }
            board_take_back(b, m, &undo);
            searched[searched_count++] = m;

            if (v > best_value) {
                best_value = v;
                pv_prepend(ply.pv, child.pv, m);
                if (v > node_alpha) {
                    node_alpha = v;
                    best_move = m;
                    if (v >= n.beta) break;
                }
            }
            if (move_kind_now == NODE_CUT) move_kind_now = NODE_ALL;
        }

        // 14. No legal move: mated or stalemate, not stored.
        if (best_value == SCORE_UNKNOWN) return n.in_check ? height - SCORE_MATE : 0;

        // 15. The ordering memory learns from the best move.
        node_remember(t, n, best_move, best_value, searched, searched_count);
    }

    // 16. The endgame tables' bound holds whatever the moves showed; the result is stored.
    best_value = std::clamp(best_value, floor, ceiling);
    tt_store(*t.table, b->position_key, best_move, depth,
             (best_value > alpha ? TT_BOUND_LOWER : 0) | (best_value < beta ? TT_BOUND_UPPER : 0),
             score_to_tt(best_value, height));
    return best_value;
}
