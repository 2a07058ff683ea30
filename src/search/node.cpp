// node_search: the principal-variation search below the root, with table cut-offs, forward pruning,
// extensions, late-move reductions and the quiescence search at the horizon.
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
#include "search/thread.h"
#include "search/tt.h"
#include "uci/option.h"
#include "base/util.h"

search_params_record search_params;

namespace {

inline bool is_pawn(int code) {
    return (code & 0xC) != 0;
}

// The two sides' piece counts (kings included, pawns not) are {small, small + 1} in either order.
inline bool counts_are(const board *b, int small) {
    int a = b->piece_count[WHITE], c = b->piece_count[BLACK];
    return (a == small && c == small + 1) || (a == small + 1 && c == small);
}

// The option table stores values unchecked; the search uses them within the ranges it declares, so
// that no depth or margin can index past a table or reverse a test.
int option_in_range(const char *name, int low, int high) {
    return std::clamp(option_int(name), low, high);
}

} // namespace

void search_params_read() {
    search_params.hash_pruning = option_bool("Hash Pruning");
    search_params.hash_pruning_depth = option_in_range("Hash Pruning Depth", 0, 6);
    search_params.hash_pruning_margin = option_in_range("Hash Pruning Margin", 0, 1000);
    const char *null_mode = option_text("NullMove Pruning");
    bool never = text_equal_nocase(null_mode, "Never");
    search_params.null_move = !never;
    search_params.null_fail_high_only = !never && !text_equal_nocase(null_mode, "Always");
    search_params.null_reduction = option_in_range("NullMove Reduction", 1, 4);
    search_params.razoring = option_bool("Razoring");
    search_params.razor_depth = option_in_range("Razoring Depth", 0, 6);
    search_params.razor_margin = option_in_range("Razoring Margin", 0, 1000);
    search_params.eval_pruning = option_bool("Evaluation Pruning");
    search_params.eval_pruning_depth = option_in_range("Evaluation Pruning Depth", 0, EVAL_PRUNE_MAX_DEPTH);
    search_params.history_pruning = option_bool("History Pruning");
    search_params.history_threshold = (option_in_range("History Threshold", 0, 100) * 16384 + 50) / 100;
    search_params.delta_pruning = option_bool("Delta Pruning");
    search_params.delta_margin = option_in_range("Delta Margin", 0, 500);
}

void search_read_options(move_list *root_list, board *b, int id) {
    search_params_read();
    reduction_tables_init();
    search_state &ss = search_states[id];
    ss.qs_check_plies = option_in_range("Quiescence Check Plies", 0, 2);
    ss.qs_check_limit = 1 - ss.qs_check_plies;

    move_list_rank_by_move(root_list);
    move_list_sort(root_list);
    ss.last_move = MOVE_NONE;
    tt_hit hit;
    uint16_t table_move = tt_probe(b->position_key, &hit) ? (uint16_t)hit.move : MOVE_NONE;
    root_order(root_list, b, table_move, id);
    move_list_sort(root_list);
}

bool move_is_passed_pawn_push(uint16_t m, const board *b) {
    int from = move_from(m);
    if (!is_pawn(b->cell[from])) return false;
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

int node_new_depth(board *b, uint16_t m, int depth, int kind, bool capture_extended, bool single_reply,
                   bool *child_flag) {
    *child_flag = false;
    bool pv = kind == NODE_PV;
    int captured = b->cell[move_to(m)]; // empty for en passant
    // 1. A PV capture of a piece that leaves few pieces.
    if (pv && captured != EMPTY && !is_pawn(captured) && (counts_are(b, 1) || counts_are(b, 2))) return depth;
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
    if (captured != EMPTY && !is_pawn(captured) && (move_kind(m) & MOVE_PROMOTION) == 0 &&
        b->piece_count[WHITE] + b->piece_count[BLACK] == 3)
        return depth;
    return depth - 1;
}

int node_search(board *b, int alpha, int beta, int depth, int height, pv_line pv, int kind,
                bool capture_extended, int id) {
    search_state &ss = search_states[id];

    // 1. The horizon.
    if (depth <= 0) {
        ss.qs_check_limit = kind == NODE_PV ? -ss.qs_check_plies : 1 - ss.qs_check_plies;
        return quiescence_search(b, alpha, beta, 0, height, pv, id);
    }

    // 2. Statistics and the periodic check.
    const int prev_move = ss.last_move;
    ss.seldepth = std::max(ss.seldepth, height);
    search_count_node(ss);
    pv[0] = MOVE_NONE;
    search_poll_countdown(id);

    // 3. Draws.
    if (position_is_drawn(b) || recognised_draw(b, id)) return 0;

    // 4. Mate-distance pruning.
    if (int cut; mate_distance_prune(b, height, &alpha, &beta, &cut)) return cut;
    const int old_alpha = alpha;

    // 5. The transposition table.
    node_entry entry{};
    uint16_t table_move = MOVE_NONE;
    {
        tt_hit hit;
        entry.found = tt_probe(b->position_key, &hit);
        if (entry.found) {
            entry.move = (uint16_t)hit.move;
            entry.depth = hit.depth;
            entry.bound = hit.bound;
            entry.value = score_from_tt(hit.value, height);
            table_move = entry.move;
        }
    }
    if (entry.found && kind != NODE_PV) {
        int v = entry.value;
        int d = entry.depth, bound = entry.bound;
        // A mate score from a shallower search still holds when its bound points the same way.
        if (d < depth && score_is_mate(v) && ((v < 0 && (bound & 1)) || (v > 0 && (bound & 2)))) {
            d = depth;
            bound = v < 0 ? 1 : 2;
        }
        if (d >= depth) {
            if (bound == 3 || ((bound & 2) && v >= beta) || ((bound & 1) && v <= alpha)) return v;
        } else {
            int score;
            if (prune_by_hash(b, alpha, beta, depth, height, kind, entry, &table_move, prev_move, id, &score))
                return score;
        }
    }

    // 6. The height limit.
    if (height >= HEIGHT_LIMIT) return eval_position(b, alpha, beta, id);

    // 7. Check.
    checkers chk;
    find_king_checkers(&chk, b);
    const bool in_check = chk.count > 0;

    int best_value = SCORE_UNKNOWN;
    uint16_t best_move = MOVE_NONE;

    // 8. Forward pruning.
    {
        int score;
        if (prune_by_eval(b, beta, depth, kind, in_check, entry, table_move, id, &score)) return score;
        if (prune_by_null_move(b, alpha, beta, depth, height, kind, in_check, entry, table_move, id,
                               &score)) {
            best_value = score;
            goto store;
        }
        if (prune_by_razor(b, alpha, depth, height, kind, in_check, table_move, pv, id, &score)) return score;
        table_move = iid_table_move(b, alpha, beta, depth, height, kind, table_move, prev_move, id);
    }

    {
        // 9. The move picker.
        move_picker picker;
        picker_init(&picker, b, &chk, depth, height, table_move, prev_move, id);
        const bool single_reply = in_check && picker.list.size == 1;

        // 10. The moves.
        uint16_t searched[MOVE_LIST_CAPACITY];
        int searched_count = 0;
        reduction_state rs{true, 0};
        pv_line child_pv;
        uint16_t m;
        while ((m = picker_next(&picker, id)) != MOVE_NONE) {
            bool child_flag;
            const int new_depth =
                node_new_depth(b, m, depth, kind, capture_extended, single_reply, &child_flag);

            int r = 0;
            if (!in_check && new_depth != depth) {
                const bool passed = move_is_passed_pawn_push(m, b);
                const bool forcing = move_is_forcing(m, b);
                if (prune_history(depth, kind, searched_count, picker.success_ratio, passed)) continue;
                if (prune_move_count(depth, kind, forcing, passed, &rs, id)) continue;
                r = late_move_reduction(depth, new_depth, kind, searched_count, forcing, passed, &rs);
            }

            undo_info undo;
            board_play_move(b, m, &undo);
            ss.last_move = m;
            int v;
            if (kind != NODE_PV || best_value == SCORE_UNKNOWN) {
                v = -node_search(b, -beta, -alpha, new_depth - r, height + 1, child_pv, -kind, child_flag,
                                 id);
                if (r > 0 && v >= beta) {
                    ss.last_move = m;
                    v = -node_search(b, -beta, -alpha, new_depth, height + 1, child_pv, -kind, child_flag,
                                     id);
                }
            } else {
                v = -node_search(b, -alpha - 1, -alpha, new_depth - r, height + 1, child_pv, NODE_CUT,
                                 child_flag, id);
                if (v > alpha) {
                    ss.last_move = m;
                    v = -node_search(b, -beta, -alpha, new_depth - r, height + 1, child_pv, NODE_PV,
                                     child_flag, id);
                    if (r > 0 && v >= beta) {
                        ss.last_move = m;
                        v = -node_search(b, -beta, -alpha, new_depth, height + 1, child_pv, NODE_PV,
                                         child_flag, id);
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
                    best_move = m;
                    if (v >= beta) break;
                }
            }
            if (kind == NODE_CUT) kind = NODE_ALL;
        }

        // 11. No legal move: mated or stalemate, not stored.
        if (best_value == SCORE_UNKNOWN) return in_check ? height - SCORE_MATE : 0;

        // 12. Ordering memory.
        if (best_move != MOVE_NONE) {
            history_on_best(best_move, b, depth, height, id);
            if (best_value >= beta && !move_is_forcing(best_move, b)) {
                counter_move_store(best_move, prev_move, b, id);
                for (int i = 0; i < searched_count - 1; i++) {
                    history_count_try(searched[i], b, id);
                    history_on_fail(searched[i], b, depth, id);
                }
                history_count_success(best_move, b, id);
            }
        }
    }

store:
    // 13. The table.
    tt_store(b->position_key, best_move, depth,
             (best_value > old_alpha ? 2 : 0) + (best_value < beta ? 1 : 0), score_to_tt(best_value, height));
    return best_value;
}
