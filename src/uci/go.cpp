// The go command: its words, the time budgets, running the search and the
// closing bestmove report.
#include "uci/go.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstring>

#include "board/move.h"
#include "search/iterate.h"
#include "search/thread.h"
#include "search/tt.h"
#include "uci/command.h"
#include "uci/option.h"
#include "base/output.h"
#include "uci/position.h"
#include "base/util.h"

// The next blank-separated word of the text at *cursor, cut off in place, or
// nullptr at the end of the line. Only the blank separates; tabs belong to words.
static char *next_word(char **cursor) {
    char *p = *cursor;
    while (*p == ' ') p++;
    if (*p == '\0') {
        *cursor = p;
        return nullptr;
    }
    char *word = p;
    while (*p != '\0' && *p != ' ') p++;
    if (*p == ' ') *p++ = '\0';
    *cursor = p;
    return word;
}

static char *argument_word(char **cursor) {
    char *word = next_word(cursor);
    if (word == nullptr) fatal_error("parse_go(): missing argument\n");
    return word;
}

// A clock that the GUI gives as negative (some send one after an overrun) means no time left:
// read as 0, so the engine moves at once instead of searching without a limit as for a clock
// that was not given at all.
static double clock_seconds(const char *word) {
    const int ms = text_to_int(word);
    return (ms < 0 ? 0 : ms) / 1000.0;
}

go_parameters go_read_words(char *line) {
    go_parameters params{-1.0, -1.0, -1.0, -1.0, -1, -1.0, -1, -1, 0, false, false};
    char *cursor = line;
    next_word(&cursor); // the go itself
    while (char *word = next_word(&cursor)) {
        if (std::strcmp(word, "binc") == 0) {
            params.binc = text_to_int(argument_word(&cursor)) / 1000.0;
        } else if (std::strcmp(word, "btime") == 0) {
            params.btime = clock_seconds(argument_word(&cursor));
        } else if (std::strcmp(word, "depth") == 0) {
            params.depth = text_to_int(argument_word(&cursor));
        } else if (std::strcmp(word, "infinite") == 0) {
            params.infinite = true;
        } else if (std::strcmp(word, "mate") == 0) {
            params.mate = text_to_int(argument_word(&cursor));
        } else if (std::strcmp(word, "movestogo") == 0) {
            params.movestogo = text_to_int(argument_word(&cursor));
        } else if (std::strcmp(word, "movetime") == 0) {
            params.movetime = text_to_int(argument_word(&cursor)) / 1000.0;
        } else if (std::strcmp(word, "nodes") == 0) {
            params.nodes = text_to_int64(argument_word(&cursor));
        } else if (std::strcmp(word, "ponder") == 0) {
            params.ponder = true;
        } else if (std::strcmp(word, "winc") == 0) {
            params.winc = text_to_int(argument_word(&cursor)) / 1000.0;
        } else if (std::strcmp(word, "wtime") == 0) {
            params.wtime = clock_seconds(argument_word(&cursor));
        }
        // "searchmoves" and any other word: no effect; the moves after
        // "searchmoves" are skipped like any other word.
    }
    return params;
}

search_limits go_compute_limits(const go_parameters &params, int side_to_move, const go_options &options) {
    search_limits limits{};
    int depth = options.search_depth > 0 ? options.search_depth : params.depth;
    if (depth >= 0) {
        limits.has_depth_limit = true;
        limits.max_depth = depth;
    } else if (params.mate >= 0) {
        limits.has_depth_limit = true;
        // A mate beyond the int range would overflow the doubling; the
        // iterations stop at depth 63 long before, so saturate.
        limits.max_depth = params.mate > INT_MAX / 2 ? INT_MAX : 2 * params.mate - 1;
    }

    const bool black = side_to_move == BLACK;
    const double own_time = black ? params.btime : params.wtime;
    const double own_increment = black ? params.binc : params.winc;
    int movestogo = params.movestogo;
    if (movestogo < 1 || movestogo > 30) movestogo = 30;
    double movetime = options.search_time > 0 ? static_cast<double>(options.search_time) : params.movetime;

    if (movetime >= 0.0) {
        limits.has_time_limit = true;
        limits.soft_time = 5.0 * movetime;
        limits.hard_time = movetime;
    } else if (own_time >= 0.0) {
        limits.has_time_limit = true;
        const double available = std::max(0.0, 0.95 * own_time - 1.0);
        const double factor = options.ponder ? 1.25 : 1.0;
        const double increment = std::max(0.0, own_increment);
        const double total = available + increment * (movestogo - 1);
        limits.soft_time = std::min(available, total / movestogo * factor);
        limits.hard_time = std::min(available, std::max(limits.soft_time, 0.5 * total));
    }
    limits.infinite = params.infinite || params.ponder;
    return limits;
}

void parse_go(char *line) {
    const go_parameters params = go_read_words(line);
    search_clear();
    board_copy(&search_input.board, &current_board);
    const go_options options{option_int("Search Depth"), option_int("Search Time"), option_bool("Ponder")};
    search_input.limits = go_compute_limits(params, search_input.board.side_to_move, options);

    hold_bestmove = params.infinite || params.ponder;
    search_running = true;
    bestmove_pending = false;
    search_start();
    for (int i = 0; i < thread_count; i++) search_update_stats(i);
    search_running = false;
    bestmove_pending = hold_bestmove;
    if (!bestmove_pending) report_best_move();
}

void report_best_move() {
    const search_state &main_state = search_states[0];
    emit_line("info time %.0f nodes %" PRId64 " nps %.0f cpuload %.0f", 1000.0 * main_state.time.load(),
              search_total_nodes(), search_total_nps(), 1000.0 * main_state.cpu_load.load());
    tt_report_fullness();

    int chosen = 0;
    for (int i = 1; i < thread_count; i++) {
        const best_line &candidate = best_lines[i][0];
        const best_line &current = best_lines[chosen][0];
        if (candidate.depth > current.depth ||
            (candidate.depth == current.depth && candidate.value > current.value))
            chosen = i;
    }
    const best_line &record = best_lines[chosen][0];
    char best_text[8], ponder_text[8];
    move_write_text(static_cast<move>(record.move), best_text, sizeof best_text);
    if (record.pv[0] != MOVE_NONE && record.pv[0] == record.move && move_valid(record.pv[1])) {
        move_write_text(record.pv[1], ponder_text, sizeof ponder_text);
        emit_line("bestmove %s ponder %s", best_text, ponder_text);
    } else {
        emit_line("bestmove %s", best_text);
    }
}
