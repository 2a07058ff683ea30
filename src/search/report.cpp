// What thread 0 reports of its search: each variation's line slotted among the shown ones and the
// shown set handed to the reporter, the root move searched, the set that ends the search; the value
// a line is shown with.
#include "search/report.h"

#include <algorithm>

#include "search/control.h"
#include "search/score.h"
#include "search/tablebase.h"

int search_complete_set(const search_shared &in, const best_line **lines) {
    *lines = in.display->complete_set;
    return in.display->complete_count;
}

void pv_report_clear(const search_shared &in) {
    display_clear(in.display->shown);
    in.display->complete_count = 0;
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

// The shown form of a variation's result; the statistics are the caller's.
static pv_report_line report_line_of(const search_shared &in, const best_line &record, int seldepth,
                                     double time_ms, int64_t nodes, int64_t tbhits) {
    pv_report_line line{};
    line.move = record.move;
    line.bound = record.bound;
    line.value = search_shown_value(in, record.move, record.value, &line.table_verdict);
    if (in.params.report_wdl) {
        line.has_wdl = true;
        line.wdl = wdl_from_score(line.value, wdl_material(in.board));
    }
    line.mate = score_mate_moves(line.value);
    line.depth = record.depth;
    line.seldepth = seldepth;
    line.time_ms = time_ms;
    line.nodes = nodes;
    line.tbhits = tbhits;
    std::copy(record.pv, record.pv + PV_LINE_SIZE, line.pv);
    return line;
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
        if (deeper) in.reporter->variation(1, played, record.bound);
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
        in.reporter->variation(s + 1, line, line.bound);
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
        for (int s = 0; s <= in.last_shown_index; s++)
            in.reporter->variation(s + 1, shown.line[s], record.bound);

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
    t.shared->reporter->current_move(t.root.move, t.root.move_index + 1);
}
