// node_search: the principal-variation search below the root, with table cut-offs, endgame-table
// verdicts, forward pruning, extensions, late-move reductions and the quiescence search at the
// horizon.
#include "search/node.h"

#include <algorithm>

#include "board/attack.h"
#include "board/exchange.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "eval/eval.h"
#include "search/draw.h"
#include "search/iterate.h"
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

} // namespace

void search_thread_begin(search_thread &t) {
    t.qs_check_limit = 1 - search_input.params.qs_check_plies;

    move_list *root_list = &t.root.list;
    move_list_rank_by_move(root_list);
    move_list_sort(root_list);
    t.last_move = MOVE_NONE;
    tt_hit hit;
    const move table_move = tt_probe(t.board.position_key, &hit) ? hit.move : MOVE_NONE;
    root_order(root_list, &t.board, table_move, t.ordering);
    move_list_sort(root_list);
}

bool move_is_passed_pawn_push(move m, const board *b) {
    int from = move_from(m);
    if (!piece_is_pawn(b->cell[from])) return false;
    int to = move_to(m);
    int c = b->side_to_move, o = c ^ 1;
    int column = to & 15;
    int rank = ((to >> 4) ^ rank_flip[c]) - 4; // 0..7 from the mover's side
    // Ranks strictly beyond the target, in the mover's terms and in the opponent's (bit k <-> 7 - k).
    int ahead_own = (0xFF << (rank + 1)) & 0xFF;
    int ahead_enemy = (1 << (7 - rank)) - 1;
    if (b->pawn_rank_bits[c][column] & ahead_own) return false;
    for (int col = column - 1; col <= column + 1; col++)
        if (b->pawn_rank_bits[o][col] & ahead_enemy) return false;
    return true;
}

int node_new_depth(board *b, move m, int depth, int kind, bool capture_extended, bool single_reply,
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

namespace {

// Step 5: the table entry of the node into n.entry and n.table_move. True, with *cut, when the
// entry decides a non-PV node (deep enough, or by hash pruning).
bool node_probe_table(search_thread &t, node_context &n, int *cut) {
    node_entry &entry = n.entry;
    tt_hit hit;
    entry.found = tt_probe(n.b->position_key, &hit);
    if (!entry.found) return false;
    entry.move = hit.move;
    entry.depth = hit.depth;
    entry.bound = hit.bound;
    entry.value = score_from_tt(hit.value, n.height);
    n.table_move = entry.move;
    if (n.kind == NODE_PV) return false;

    int v = entry.value;
    int d = entry.depth, bound = entry.bound;
    // A mate score from a shallower search still holds when its bound points the same way.
    if (d < n.depth && score_is_mate(v) &&
        ((v < 0 && (bound & TT_BOUND_UPPER)) || (v > 0 && (bound & TT_BOUND_LOWER)))) {
        d = n.depth;
        bound = v < 0 ? TT_BOUND_UPPER : TT_BOUND_LOWER;
    }
    if (d < n.depth) return prune_by_hash(t, n, cut);
    if (bound == TT_BOUND_EXACT || ((bound & TT_BOUND_LOWER) && v >= n.beta) ||
        ((bound & TT_BOUND_UPPER) && v <= n.alpha)) {
        *cut = v;
        return true;
    }
    return false;
}

// Step 5b: the endgame tables' verdict at a node with few enough men, no castling rights, a
// half-move clock of 0 and depth enough. True, with *cut, when it decides the node (stored in the
// table); otherwise a win raises *floor (and alpha) and a loss lowers *ceiling, which the node's
// result then keeps to.
bool node_probe_tablebase(search_thread &t, node_context &n, int *cut, int *floor, int *ceiling) {
    const search_params &p = search_input.params;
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
        tt_store(b->position_key, MOVE_NONE, n.depth + 6, bound, score_to_tt(v, n.height));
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

// Step 12: the ordering memory learns from the node's best move.
void node_remember(search_thread &t, const node_context &n, move best_move, int best_value,
                   const move *searched, int searched_count) {
    if (best_move == MOVE_NONE) return;
    ordering_memory &memory = t.ordering;
    history_on_best(memory, best_move, n.b, n.depth, n.height);
    if (best_value >= n.beta && !move_is_forcing(best_move, n.b)) {
        counter_move_store(memory, best_move, n.prev_move, n.b);
        for (int i = 0; i < searched_count - 1; i++) {
            history_count_try(memory, searched[i], n.b);
            history_on_fail(memory, searched[i], n.b, n.depth);
        }
        history_count_success(memory, best_move, n.b);
    }
}

// Steps 9 to 12: the moves of the node, in the picker's order, each searched with its extension or
// reduction. Returns the best value (SCORE_UNKNOWN without a legal move) and sets *best_move to the
// move that raised alpha, if any.
int node_search_moves(search_thread &t, node_context &n, const checkers &chk, pv_line pv,
                      bool capture_extended, move *best_move) {
    board *b = n.b;
    int alpha = n.alpha;
    const int beta = n.beta, depth = n.depth, height = n.height;
    int kind = n.kind;

    // 9. The move picker.
    move_picker picker;
    picker_init(&picker, t.ordering, b, &chk, depth, height, n.table_move, n.prev_move);
    const bool single_reply = n.in_check && picker.list.size == 1;

    // 10. The moves.
    move searched[MOVE_LIST_CAPACITY];
    int searched_count = 0;
    reduction_state rs{true, 0};
    pv_line child_pv;
    int best_value = SCORE_UNKNOWN;
    move m;
    while ((m = picker_next(&picker)) != MOVE_NONE) {
        search_prefetch(t, board_key_after(b, m));
        bool child_flag;
        const int new_depth = node_new_depth(b, m, depth, kind, capture_extended, single_reply, &child_flag);

        int r = 0;
        if (!n.in_check && new_depth != depth) {
            n.kind = kind;
            const move_facts facts{searched_count, move_is_forcing(m, b), move_is_passed_pawn_push(m, b),
                                   picker.success_ratio};
            if (prune_history(n, facts)) continue;
            if (prune_move_count(t, n, facts, &rs)) continue;
            r = late_move_reduction(n, facts, new_depth, &rs);
        }

        undo_info undo;
        board_play_move(b, m, &undo);
        t.last_move = m;
        int v;
        if (kind != NODE_PV || best_value == SCORE_UNKNOWN) {
            v = -node_search(t, b, -beta, -alpha, new_depth - r, height + 1, child_pv, -kind, child_flag);
            if (r > 0 && v >= beta) {
                t.last_move = m;
                v = -node_search(t, b, -beta, -alpha, new_depth, height + 1, child_pv, -kind, child_flag);
            }
        } else {
            v = -node_search(t, b, -alpha - 1, -alpha, new_depth - r, height + 1, child_pv, NODE_CUT,
                             child_flag);
            if (v > alpha) {
                t.last_move = m;
                v = -node_search(t, b, -beta, -alpha, new_depth - r, height + 1, child_pv, NODE_PV,
                                 child_flag);
                if (r > 0 && v >= beta) {
                    t.last_move = m;
                    v = -node_search(t, b, -beta, -alpha, new_depth, height + 1, child_pv, NODE_PV,
                                     child_flag);
                }
            }
        }
        board_take_back(b, m, &undo);
        searched[searched_count++] = m;

        if (v > best_value) {
            best_value = v;
            pv_prepend(pv, child_pv, m);
            if (v > alpha) {
                alpha = v;
                *best_move = m;
                if (v >= beta) break;
            }
        }
        if (kind == NODE_CUT) kind = NODE_ALL;
    }

    // 11. No legal move: nothing to learn.
    if (best_value != SCORE_UNKNOWN) node_remember(t, n, *best_move, best_value, searched, searched_count);
    return best_value;
}

} // namespace

int node_search(search_thread &t, board *b, int alpha, int beta, int depth, int height, pv_line pv, int kind,
                bool capture_extended) {
    const int qs_check_plies = search_input.params.qs_check_plies;

    // 1. The horizon.
    if (depth <= 0) {
        t.qs_check_limit = kind == NODE_PV ? -qs_check_plies : 1 - qs_check_plies;
        return quiescence_search(t, b, alpha, beta, 0, height, pv);
    }

    // 2. Statistics and the periodic check.
    node_context n{};
    n.b = b;
    n.depth = depth;
    n.height = height;
    n.kind = kind;
    n.prev_move = t.last_move;
    t.seldepth = std::max(t.seldepth, height);
    search_count_node(t);
    pv[0] = MOVE_NONE;
    search_poll_countdown(t);

    // 3. Draws.
    if (position_is_drawn(b) || recognised_draw(b, t.eval.materials)) return 0;

    // 4. Mate-distance pruning.
    if (int cut; mate_distance_prune(b, height, &alpha, &beta, &cut)) return cut;
    n.alpha = alpha;
    n.beta = beta;

    // 5. The transposition table.
    if (int cut; node_probe_table(t, n, &cut)) return cut;
    // 5b. The endgame tables.
    int floor = -SCORE_MATE, ceiling = SCORE_MATE;
    if (int cut; node_probe_tablebase(t, n, &cut, &floor, &ceiling)) return cut;

    // 6. The height limit.
    if (height >= HEIGHT_LIMIT) return eval_position(b, alpha, beta, t.eval);

    // 7. Check.
    checkers chk;
    find_king_checkers(&chk, b);
    n.in_check = chk.count > 0;

    // 8. Forward pruning; a null move that fails high is stored as the node's result.
    int best_value;
    move best_move = MOVE_NONE;
    if (int score; prune_by_eval(t, n, &score)) return score;
    if (int score; prune_by_null_move(t, n, &score)) {
        best_value = score;
    } else {
        if (prune_by_razor(t, n, pv, &score)) return score;
        n.table_move = iid_table_move(t, n);
        // 9 to 12. The moves.
        best_value = node_search_moves(t, n, chk, pv, capture_extended, &best_move);
        // 11. No legal move: mated or stalemate, not stored.
        if (best_value == SCORE_UNKNOWN) return n.in_check ? height - SCORE_MATE : 0;
    }

    // The endgame tables' bound holds whatever the moves showed.
    best_value = std::clamp(best_value, floor, ceiling);

    // 13. The table.
    tt_store(b->position_key, best_move, depth,
             (best_value > alpha ? TT_BOUND_LOWER : 0) | (best_value < beta ? TT_BOUND_UPPER : 0),
             score_to_tt(best_value, height));
    return best_value;
}
