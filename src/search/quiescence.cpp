// quiescence_search: stand pat, delta pruning, check evasions, the cornered lone king, and table use
// with depth-0 results.
#include "search/quiescence.h"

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
#include "search/thread.h"
#include "search/tt.h"

namespace {

inline int bound_of(int best, int old_alpha, int beta) {
    return (best > old_alpha ? TT_BOUND_LOWER : 0) | (best < beta ? TT_BOUND_UPPER : 0);
}

// The value a delta-prunable capture can at best bring: the margin-raised static value plus the
// victim and any promotion.
inline int delta_value(move m, const board *b, int futility_base) {
    const int victim =
        move_kind(m) == MOVE_EN_PASSANT ? exchange_value[WHITE_PAWN] : exchange_value[b->cell[move_to(m)]];
    return futility_base + victim + (move_kind(m) == MOVE_PROMOTION ? 900 : 0);
}

// Step 7, the stand pat: the static value, sharpened by the table's bound, which may already
// decide the node (stored, then true with *cut).
bool stand_pat(search_thread &t, board *b, int *alpha, int beta, int height, const tt_hit *entry, int *value,
               int *cut) {
    const int old_alpha = *alpha;
    int s = eval_position(b, *alpha, beta, t.eval);
    if (entry != nullptr && entry->move != MOVE_NONE) {
        const int table_value = score_from_tt(entry->value, height);
        if (table_value != SCORE_UNKNOWN) {
            if ((entry->bound & TT_BOUND_LOWER) && table_value > s)
                s = table_value;
            else if ((entry->bound & TT_BOUND_UPPER) && table_value < s)
                s = table_value;
        }
    }
    *value = s;
    if (s <= *alpha) return false;
    *alpha = s;
    if (s < beta) return false;
    tt_store(*t.table, b->position_key, MOVE_NONE, 0, bound_of(s, old_alpha, beta), score_to_tt(s, height));
    *cut = s;
    return true;
}

} // namespace

int quiescence_search(search_thread &t, int alpha, int beta, int qdepth, int height) {
    assert(alpha < beta && height >= 0 && height <= HEIGHT_LIMIT); // t.ply[height] is read at once
    const search_params &params = t.shared->params;
    board *b = &t.board;
    move *pv = t.ply[height].pv;

    // 1. Statistics and the periodic check.
    pv[0] = MOVE_NONE;
    t.seldepth = std::max(t.seldepth, height);
    search_count_node(t);
    search_poll_countdown(t);

    // 2. Draws.
    if (position_is_drawn(b) || recognised_draw(b, t.eval)) return 0;

    // 3. Mate-distance pruning.
    if (int cut; mate_distance_prune(b, height, &alpha, &beta, &cut)) return cut;

    // 4. The transposition table.
    tt_hit hit;
    const bool found = tt_probe(*t.table, b->position_key, &hit);
    const int table_bound = found ? hit.bound : TT_BOUND_NONE;
    const int table_value = found ? score_from_tt(hit.value, height) : SCORE_UNKNOWN;
    if (found && ((table_bound == TT_BOUND_EXACT && table_value != SCORE_UNKNOWN) ||
                  ((table_bound & TT_BOUND_LOWER) && table_value >= beta) ||
                  ((table_bound & TT_BOUND_UPPER) && table_value <= alpha)))
        return table_value;

    // 5. Check.
    checkers chk;
    find_king_checkers(&chk, b);
    const bool in_check = chk.count > 0;

    const int old_alpha = alpha;
    int best_value = SCORE_UNKNOWN, futility_base = SCORE_MATE;
    move best_move = MOVE_NONE;
    if (height >= HEIGHT_LIMIT) return eval_position(b, alpha, beta, t.eval);
    if (in_check) {
        // 6. Evasions do not use up check plies.
        qdepth++;
    } else {
        // 7. Stand pat.
        if (side_is_cornered_lone_king(b)) return 0;
        if (int cut; stand_pat(t, b, &alpha, beta, height, found ? &hit : nullptr, &best_value, &cut))
            return cut;
        if (params.delta_pruning) futility_base = best_value + params.delta_margin;
    }

    // 8. The move picker.
    move_picker picker;
    qs_picker_init(&picker, b, &chk, qdepth >= t.qs_check_limit);
    // Most probes of the table come from these children and most of them miss the cache: asking for
    // all of them at once lets the misses overlap each other and the work of the first children.
    for (int i = 0; i < picker.list.size; i++) search_prefetch(t, board_key_after(b, picker.list.move[i]));

    // 9. The moves.
    const bool delta_window = params.delta_pruning && beta == old_alpha + 1 && !in_check;
    const move *child_pv = t.ply[height + 1].pv;
    move m;
    while ((m = qs_picker_next(&picker)) != MOVE_NONE) {
        if (delta_window && move_is_delta_prunable(m, b)) {
            const int value = delta_value(m, b, futility_base);
            if (value <= alpha) {
                if (value > best_value) {
                    best_value = value;
                    pv[0] = MOVE_NONE;
                }
                continue;
            }
        }
        undo_info undo;
        board_play_move(b, m, &undo);
        int v = -quiescence_search(t, -beta, -alpha, qdepth - 1, height + 1);
        board_take_back(b, m, &undo);
        if (v > best_value) {
            best_value = v;
            pv_prepend(pv, child_pv, m);
            if (v > alpha) {
                alpha = v;
                best_move = m;
                if (v >= beta) break;
            }
        }
    }

    // 10. Mated.
    if (best_value == SCORE_UNKNOWN) return height - SCORE_MATE;

    // 11. Store and return.
    tt_store(*t.table, b->position_key, best_move, 0, bound_of(best_value, old_alpha, beta),
             score_to_tt(best_value, height));
    return best_value;
}
