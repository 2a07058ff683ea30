// Iterative deepening and the root search. Thread 0 walks the principal variations, reports and
// decides when to stop; the extra threads search the first variation silently until told to stop.
#include "search/iterate.h"

#include <algorithm>

#include "board/make_move.h"
#include "board/move.h"
#include "board/attack.h"
#include "search/control.h"
#include "search/node.h"
#include "search/ordering.h"
#include "search/pv.h"
#include "search/report.h"
#include "search/thread.h"
#include "search/tt.h"

// The depth a root move is searched to, by the extension rules of a PV node
// whose capture-extension flag is clear; *child_flag tells the child whether
// it was extended as a capture.
static int root_new_depth(board *b, move m, int depth, bool single_reply, bool *child_flag) {
    return node_new_depth(b, m, depth, NODE_PV, false, single_reply, child_flag);
}

int root_search(search_thread &t, int alpha, int beta, int depth) {
    move_list *list = &t.root.list;
    board *b = &t.board;
    const bool first_iteration = depth <= 1;
    root_state &root = t.root;
    const int k = t.pv_index;
    const int alpha0 = alpha;

    search_count_node(t);
    t.ply[0].null_allowed = true;
    t.ply[0].capture_extended = false;
    t.ply[0].in_verification = false;
    t.poll_countdown -= 1;

    if (k == 0)
        for (int i = 0; i < list->size; i++) list->value[i] = SCORE_UNKNOWN;
    int best = SCORE_UNKNOWN;

    checkers root_checkers;
    find_king_checkers(&root_checkers, b);
    const bool single_reply = root_checkers.count > 0 && list->size == 1;

    for (int i = 0; i < list->size; i++) {
        const move m = list->move[i];
        if (k > 0) {
            bool shown = false;
            for (int j = 0; j < k && !shown; j++) shown = t.best[j].pv[0] == m;
            if (shown) continue;
        }
        root.depth = depth;
        root.move = m;
        root.move_index = i;
        root.move_count = list->size;
        report_currmove(t);

        bool child_flag = false;
        const int new_depth = root_new_depth(b, m, depth, single_reply, &child_flag);

        undo_info undo;
        board_play_move(b, m, &undo);
        const move *child = search_enter_child(t, 0, m, child_flag).pv;
        int v;
        if (first_iteration || best == SCORE_UNKNOWN) {
            v = -node_search(t, -beta, -alpha, new_depth, 1, NODE_PV);
        } else {
            v = -node_search(t, -alpha - 1, -alpha, new_depth, 1, NODE_CUT);
            if (v > alpha) {
                root.changed = true;
                root.easy = false;
                root.time_up = false;
                report_currmove(t);
                v = -node_search(t, -beta, -alpha, new_depth, 1, NODE_PV);
            }
        }
        board_take_back(b, m, &undo);

        // Root scores live in 16-bit list values; a window edge beyond the
        // score range is kept inside it.
        int list_value = v <= alpha ? alpha0 : std::min(v, beta);
        list->value[i] = static_cast<int16_t>(std::clamp(list_value, -32767, 32767));

        if (v > best && (best == SCORE_UNKNOWN || v > alpha)) {
            best_line &record = t.best[k];
            record.move = m;
            record.value = v;
            record.bound = v <= alpha ? TT_BOUND_UPPER : v >= beta ? TT_BOUND_LOWER : TT_BOUND_EXACT;
            record.depth = depth;
            pv_prepend(record.pv, child, m);
            report_pv(t);
        }
        if (v > best) {
            best = v;
            if (v > alpha) {
                if (!first_iteration) alpha = v;
                if (v >= beta) break;
            }
        }
    }
    move_list_sort(list);

    // Plant the variation so that the next iteration follows it.
    if (alpha0 < best && best < beta) {
        const best_line &record = t.best[k];
        if (move_valid(record.pv[0])) pv_to_tt(*t.table, record.pv, b);
    }
    return best;
}

// The aspiration window as one search of a variation leaves it for the next.
struct aspiration_window {
    int alpha = -SCORE_MATE;
    int beta = SCORE_MATE;
    int delta = 16;                 // the widening step, 16 again at every depth
    move previous_best = MOVE_NONE; // the first variation's move after the last search
};

// Searches the thread's current variation at one depth inside the
// aspiration window, widening it until the result is accepted.
static void search_aspiration(search_thread &t, int depth, aspiration_window &w) {
    int &alpha = w.alpha, &beta = w.beta, &delta = w.delta;
    const best_line &first = t.best[0];
    if (depth <= 4) {
        alpha = -SCORE_MATE;
        beta = SCORE_MATE;
    }
    for (;;) {
        root_search(t, alpha, beta, depth);
        const int v = first.value;
        if (score_is_mate(v)) break;
        if (v <= alpha) {
            beta = (alpha + beta) / 2;
            alpha = v - delta;
            delta += delta / 4 + 5;
            continue;
        }
        if (v >= beta) {
            // One thread, one variation, the same best move: take the fail
            // high as it is rather than search again.
            if (t.id == 0 && t.shared->last_pv_index == 0 && t.shared->thread_count == 1 &&
                first.move == w.previous_best) {
                alpha = v - delta;
                beta = v + delta;
                break;
            }
            beta = v + delta;
            delta += delta / 4 + 5;
            continue;
        }
        alpha = v - delta;
        beta = v + delta;
        break;
    }
    w.previous_best = first.move;
}

static void iterate_main(search_thread &t) {
    const search_shared &in = *t.shared;
    root_state &root = t.root;
    const search_limits &limits = in.limits;
    const int last_pv_index = in.last_pv_index;
    aspiration_window window;

    for (int depth = 1; depth <= MAX_ITERATION_DEPTH; depth++) {
        t.pv_index = 0;
        window.delta = 16;
        if (last_pv_index < 0) continue;
        in.reporter->depth_started(depth);
        for (int k = 0; k <= last_pv_index; k++) {
            t.pv_index = k;
            root.bad = false;
            root.changed = false;
            board_copy(&t.board, &in.board);
            search_aspiration(t, depth, window);

            search_update_stats(t);
            if (k == last_pv_index) {
                std::copy(t.best, t.best + last_pv_index + 1, in.display->complete_set);
                in.display->complete_count = last_pv_index + 1;
                in.reporter->depth_done(depth, t.seldepth, search_progress_now(in));
            }
            t.can_stop = true;
            const move_list &list = root.list;
            if (depth == 1 && list.size >= 2 && list.value[0] >= list.value[1] + 150) root.easy = true;
            if (depth >= 2) {
                root.bad_previous = root.bad;
                root.bad = false;
            }
            root.last_value = t.best[0].value;
            if (limits.has_depth_limit && k >= last_pv_index && depth >= limits.max_depth)
                root.time_up = true;
            if (limits.node_limit > 0 && search_total_nodes(in) >= limits.node_limit) root.time_up = true;
            if (limits.has_time_limit) {
                const double time = t.time;
                if (time >= limits.soft_time && !root.bad_previous) root.time_up = true;
                if (time >= 0.2 * limits.soft_time && root.easy) root.time_up = true;
                if (time >= 0.6 * limits.soft_time && !root.bad_previous && !root.changed)
                    root.time_up = true;
            }
            if (t.stop) return;
            if (root.time_up && !limits.infinite) return;
        }
    }
}

static void iterate_extra(search_thread &t) {
    aspiration_window window;
    for (int depth = 1; depth <= MAX_ITERATION_DEPTH; depth++) {
        window.delta = 16;
        t.can_stop = true;
        board_copy(&t.board, &t.shared->board);
        search_aspiration(t, depth, window);
        search_update_stats(t);
    }
}

void search_iterate(search_thread &t) {
    const int id = t.id;
    tt_set_thread(id); // this thread's table stores are counted in its own slot
    try {
        move_list_copy(&t.root.list, &t.shared->root_list);
        board_copy(&t.board, &t.shared->board);
        stopwatch_reset(&t.timer);
        stopwatch_start(&t.timer);
        ordering_clear(t.ordering);
        search_thread_begin(t);
        if (id == 0)
            iterate_main(t);
        else
            iterate_extra(t);
    } catch (const search_abandoned &) {
        // Nothing in the abandoned frames needs undoing: the board copy is
        // refreshed before every iteration and the results are in t.best.
        search_update_stats(t);
    }
}
