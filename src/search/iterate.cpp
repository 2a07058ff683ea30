// Iterative deepening, the root search, the info lines and the periodic check.
// Thread 0 walks the principal variations, reports and decides when to stop;
// the extra threads search the first variation silently until told to stop.
#include "search/iterate.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/make_move.h"
#include "board/move.h"
#include "board/attack.h"
#include "search/node.h"
#include "search/ordering.h"
#include "search/pv.h"
#include "search/tablebase.h"
#include "search/thread.h"
#include "search/tt.h"

int search_complete_set(const search_shared &in, const best_line **lines) {
    *lines = in.display->complete_set;
    return in.display->complete_count;
}

void pv_report_clear(const search_shared &in) {
    display_clear(in.display->shown);
    in.display->complete_count = 0;
}

void search_update_stats(search_thread &t) {
    double time = stopwatch_elapsed(&t.timer);
    t.time = time;
    t.cpu_load = stopwatch_cpu_load(&t.timer);
}

int64_t search_total_nodes(const search_shared &in) {
    int64_t total = 0;
    for (int i = 0; i < in.thread_count; i++) total += in.threads[i].nodes.load(std::memory_order_relaxed);
    return total;
}

int64_t search_total_tbhits(const search_shared &in) {
    int64_t total = 0;
    for (int i = 0; i < in.thread_count; i++) total += in.threads[i].tbhits.load(std::memory_order_relaxed);
    return total;
}

int search_shown_value(const search_shared &in, move m, int value, bool *from_tables) {
    *from_tables = false;
    const tablebase_root_verdict &verdict = in.root_verdict;
    if (score_is_mate(value)) return value;
    for (int i = 0; i < verdict.size; i++) {
        if (verdict.move[i] != m) continue;
        const int wdl = in.params.tablebase_rule50 ? verdict.wdl[i]
                                                   : (verdict.wdl[i] > 0   ? TABLEBASE_WIN
                                                      : verdict.wdl[i] < 0 ? TABLEBASE_LOSS
                                                                           : 0);
        // The distance to the next capture or pawn move, counted from the root.
        const int distance = std::min(verdict.dtz[i] + 1, HEIGHT_LIMIT);
        *from_tables = true;
        return wdl == TABLEBASE_WIN    ? SCORE_TB_WIN - distance
               : wdl == TABLEBASE_LOSS ? distance - SCORE_TB_WIN
                                       : 0;
    }
    return value;
}

search_progress search_progress_now(const search_shared &in) {
    const search_thread &main_thread = in.threads[0];
    const double time_ms = 1000.0 * main_thread.time.load(std::memory_order_relaxed);
    const int64_t nodes = search_total_nodes(in);
    // The rate of the totals themselves: the nodes of every thread over thread 0's time, from the
    // first millisecond on (a thread that has only just started has no rate of its own yet).
    const double nps = time_ms > 0.0 ? static_cast<double>(nodes) * 1000.0 / time_ms : 0.0;
    return {time_ms,
            nodes,
            search_total_tbhits(in),
            nps,
            main_thread.cpu_load.load(std::memory_order_relaxed),
            in.table != nullptr ? tt_fullness_per_mille(*in.table) : 0.0};
}

// The shown form of a variation's result; the statistics are the caller's.
static pv_report_line report_line_of(const search_shared &in, const best_line &record, int seldepth,
                                     double time_ms, int64_t nodes, int64_t tbhits) {
    pv_report_line line{};
    line.move = record.move;
    line.bound = record.bound;
    line.value = search_shown_value(in, record.move, record.value, &line.table_verdict);
    line.mate = score_mate_moves(line.value);
    line.depth = record.depth;
    line.seldepth = seldepth;
    line.time_ms = time_ms;
    line.nodes = nodes;
    line.tbhits = tbhits;
    std::copy(record.pv, record.pv + PV_LINE_SIZE, line.pv);
    return line;
}

static void emit_pv_line(int number, const pv_report_line &line, int bound) {
    search_report().variation(number, line, bound);
}

void report_played_set(const search_shared &in, const best_line &record, int seldepth, bool deeper) {
    const search_thread &main_thread = in.threads[0];
    const search_display &display = *in.display;
    const double time_ms = 1000.0 * main_thread.time;
    // The candidates: the shown lines in their order, then thread 0's variations and those of its
    // last complete iteration, which fill in where the shown lines fall short (a search stopped
    // before its first iteration showed them all).
    const int size = std::clamp(in.last_shown_index + 1, 0, PV_SLOTS);
    const int variations = std::clamp(in.last_pv_index + 1, 0, PV_SLOTS);
    const best_line *found[2 * PV_SLOTS];
    int found_count = 0;
    for (int k = 0; k < variations; k++) found[found_count++] = &main_thread.best[k];
    for (int k = 0; k < display.complete_count; k++) found[found_count++] = &display.complete_set[k];
    move moves[3 * PV_SLOTS];
    int count = 0;
    for (int i = 0; i < size; i++) moves[count++] = display.shown.line[i].move;
    for (int i = 0; i < found_count; i++) moves[count++] = found[i]->move;
    int order[PV_SLOTS];
    const int filled = pv_set_order(moves, count, size, record.move, order);

    const pv_report_line played =
        report_line_of(in, record, seldepth, time_ms, search_total_nodes(in), search_total_tbhits(in));
    // The shown lines (which repeat no move) already form the set when the first begins with the
    // move played: then only a deeper line of that move is worth sending.
    if (size > 0 && moves[0] == record.move) {
        if (deeper) emit_pv_line(1, played, record.bound);
        return;
    }
    for (int s = 0; s < filled; s++) {
        const int i = order[s];
        const pv_report_line line = i == PV_SET_PLAYED ? played
                                    : i < size
                                        ? display.shown.line[i]
                                        : report_line_of(in, *found[i - size], main_thread.seldepth, time_ms,
                                                         main_thread.nodes.load(std::memory_order_relaxed),
                                                         main_thread.tbhits.load(std::memory_order_relaxed));
        emit_pv_line(s + 1, line, line.bound);
    }
}

void report_pv(search_thread &t) {
    search_update_stats(t);
    if (t.id != 0) return;

    const search_shared &in = *t.shared;
    display_table &shown = in.display->shown;
    root_state &root = t.root;
    const int k = t.pv_index;
    const int last_pv_index = in.last_pv_index;
    const best_line &record = t.best[k];

    const pv_report_line fresh =
        report_line_of(in, record, t.seldepth, 1000.0 * t.time, t.nodes.load(std::memory_order_relaxed),
                       t.tbhits.load(std::memory_order_relaxed));
    // Later variations are slotted in before the first shown line they beat.
    const int changed = display_take(shown, k, fresh, last_pv_index + 1);

    // At depth 1 the lines appear only once every variation is known.
    // Variations searched beyond the shown ones (to choose the move of a limited strength) show
    // only when they change the shown lines.
    const bool shown_change = changed <= in.last_shown_index || (record.depth == 1 && k == last_pv_index);
    if ((record.depth > 1 || (record.depth == 1 && k == last_pv_index)) && shown_change &&
        record.bound != TT_BOUND_NONE)
        for (int s = 0; s <= in.last_shown_index; s++) emit_pv_line(s + 1, shown.line[s], record.bound);

    if (record.depth > 1) {
        if (record.value <= root.last_value - 50) {
            root.bad = true;
            root.easy = false;
            root.time_up = false;
        } else {
            root.bad = false;
        }
    }
}

void report_currmove(search_thread &t) {
    if (t.id != 0) return;
    search_update_stats(t);
    if (t.time < 1.0) return;
    search_report().current_move(t.root.move, t.root.move_index + 1);
}

void search_poll(search_thread &t) {
    const search_shared &in = *t.shared;
    if (t.id != 0) {
        // Under a node limit an extra thread also stops itself, so that the total stays near the
        // limit even while thread 0 waits for a processor.
        const int64_t node_limit = in.limits.node_limit;
        if (t.stop || (node_limit > 0 && search_total_nodes(in) >= node_limit)) throw search_abandoned{};
        return;
    }
    root_state &root = t.root;
    const search_limits &limits = in.limits;

    search_update_stats(t);
    double time = t.time;
    if (time >= t.last_report_time + 1.0) {
        t.last_report_time = time;
        search_report().progress(search_progress_now(in));
    }
    if (in.poll_hook != nullptr) in.poll_hook(in.poll_context);
    if (limits.has_depth_limit && root.depth > limits.max_depth) root.time_up = true;
    if (limits.node_limit > 0 && search_total_nodes(in) >= limits.node_limit) root.time_up = true;
    if (limits.has_time_limit) {
        if (time >= limits.hard_time) root.time_up = true;
        if (time >= limits.soft_time && !root.bad && !root.bad_previous && root.move_index == 0)
            root.time_up = true;
    }
    if (t.can_stop && (t.stop || (root.time_up && !in.limits.infinite))) throw search_abandoned{};
}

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
        search_report().depth_started(depth);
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
                search_report().depth_done(depth, t.seldepth, search_progress_now(in));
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
