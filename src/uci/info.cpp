// The search's reports written as protocol lines.
#include "uci/info.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "base/output.h"
#include "search/tablebase.h"
#include "search/tt.h"
#include "search/wdl.h"

namespace {

void report_current_move(move m, int number) {
    char text[8];
    move_write_text(m, text, sizeof text);
    emit_line("info currmove %s currmovenumber %d", text, number);
}

void report_depth_started(int depth) {
    emit_line("info depth %d", depth);
}

// The tbhits text brings its own leading space, so "%s" follows the node count directly and an
// empty text leaves no double space. The temporary it sits in lives until emit_line returns.
// "%.0f" rounds to whole numbers: 12.6 ms is sent as 13.
void report_depth_done(int depth, int seldepth, const search_progress &progress) {
    emit_line("info depth %d seldepth %d time %.0f nodes %" PRId64 "%s nps %.0f", depth, seldepth,
              progress.time_ms, progress.nodes, report_tbhits_text(progress.tbhits).text, progress.nps);
}

void report_threads_short(int created, int wanted) {
    emit_line("info string only %d of %d search threads could be started", created, wanted);
}

} // namespace

// The entries are positional and must keep the order of search_reporter's members. The functions
// in the unnamed namespace above are reached from other sources only through this table.
const search_reporter UCI_REPORTER = {report_variation_line, report_current_move, report_progress_lines,
                                      report_depth_started,  report_depth_done,   report_threads_short};

report_tbhits_words report_tbhits_text(int64_t tbhits) {
    // Zeroed, so the text is "" unless it is written below. The longest int64_t takes 20
    // characters, with " tbhits " 28, which fits the 32 with its terminator.
    report_tbhits_words words{};
    // The loaded tables decide, not the count: with tables and no hits yet the line still says "
    // tbhits 0".
    if (tablebase_largest() > 0) std::snprintf(words.text, sizeof words.text, " tbhits %" PRId64, tbhits);
    return words;
}

report_wdl_words report_wdl_text(const wdl_permille *chances) {
    // Three values of up to 1000 need at most 19 characters and the terminator.
    report_wdl_words words{};
    if (chances != nullptr)
        std::snprintf(words.text, sizeof words.text, " wdl %d %d %d", chances->win, chances->draw,
                      chances->loss);
    return words;
}

// The load is a fraction sent per mille, so 0.5 becomes 500; the fullness is per mille already and
// is only capped, 1003 becoming 1000.
void report_progress_lines(const search_progress &progress) {
    emit_line("info time %.0f nodes %" PRId64 "%s nps %.0f cpuload %.0f", progress.time_ms, progress.nodes,
              report_tbhits_text(progress.tbhits).text, progress.nps, 1000.0 * progress.cpu_load);
    // Threads that refresh one entry at once may both count it: the figure is per mille at most.
    emit_line("info hashfull %.0f", std::min(progress.table_fullness, 1000.0));
}

void report_variation_line(int number, const pv_report_line &line, int bound) {
    // The tables' verdict is no bound of the search.
    const char *bound_word = line.table_verdict        ? ""
                             : bound == TT_BOUND_LOWER ? " lowerbound"
                             : bound == TT_BOUND_UPPER ? " upperbound"
                                                       : "";
    char pv_text[PV_TEXT_MIN];
    pv_format(line.pv, pv_text, sizeof pv_text);
    const report_tbhits_words tbhits = report_tbhits_text(line.tbhits);
    const report_wdl_words wdl = report_wdl_text(line.has_wdl ? &line.wdl : nullptr);
    // A mate of 0 means that none was found, and the score is then sent from value; any other
    // mate, negative ones included, replaces it.
    if (line.mate != 0)
        emit_line("info multipv %d depth %d seldepth %d score mate %d%s%s time %.0f nodes %" PRId64
                  "%s pv %s",
                  number, line.depth, line.seldepth, line.mate, wdl.text, bound_word, line.time_ms,
                  line.nodes, tbhits.text, pv_text);
    else
        emit_line("info multipv %d depth %d seldepth %d score cp %d%s%s time %.0f nodes %" PRId64 "%s pv %s",
                  number, line.depth, line.seldepth, line.value, wdl.text, bound_word, line.time_ms,
                  line.nodes, tbhits.text, pv_text);
}
