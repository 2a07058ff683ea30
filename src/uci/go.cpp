// The go command: its words, running the search with the limits they set, and the closing
// bestmove report.
#include "uci/go.h"

#include <cinttypes>
#include <cstring>

#include "base/output.h"
#include "base/util.h"
#include "board/move.h"
#include "search/iterate.h"
#include "search/thread.h"
#include "search/tt.h"
#include "uci/book.h"
#include "uci/command.h"
#include "uci/option.h"
#include "uci/position.h"
#include "uci/settings.h"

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

limits_request go_read_words(char *line) {
    limits_request params{-1.0, -1.0, -1.0, -1.0, -1, -1.0, -1, -1, 0, false, false};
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

void parse_go(char *line) {
    const limits_request request = go_read_words(line);
    search_clear();
    board_copy(&search_input.board, &current_board);
    search_input.limits = limits_compute(request, search_input.board.side_to_move, settings_limits_options());
    search_input.params = settings_search_params();

    command_state.hold_bestmove = request.infinite || request.ponder;
    command_state.search_running = true;
    command_state.bestmove_pending = false;
    search_prepare();
    const move book_move = option_bool(OPT_OWN_BOOK) && !search_input.limits.infinite
                               ? book_pick_move(&search_input.board)
                               : MOVE_NONE;
    if (book_move != MOVE_NONE)
        search_report_given_move(book_move);
    else
        search_start();
    for (int i = 0; i < threads_count(); i++) search_update_stats(search_threads[i]);
    command_state.search_running = false;
    command_state.bestmove_pending = command_state.hold_bestmove;
    if (!command_state.bestmove_pending) report_best_move();
}

void report_best_move() {
    const search_thread &main_thread = search_threads[0];
    emit_line("info time %.0f nodes %" PRId64 " nps %.0f cpuload %.0f", 1000.0 * main_thread.time.load(),
              search_total_nodes(), search_total_nps(), 1000.0 * main_thread.cpu_load.load());
    tt_report_fullness();

    const best_line &record = search_best_line();
    char best_text[8], ponder_text[8];
    move_write_text(record.move, best_text, sizeof best_text);
    if (record.pv[0] != MOVE_NONE && record.pv[0] == record.move && move_valid(record.pv[1])) {
        move_write_text(record.pv[1], ponder_text, sizeof ponder_text);
        emit_line("bestmove %s ponder %s", best_text, ponder_text);
    } else {
        emit_line("bestmove %s", best_text);
    }
}
