// The go command: its words, running the search with the limits they set, and the closing
// bestmove report.
#include "uci/go.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>

#include "base/output.h"
#include "base/util.h"
#include "board/move.h"
#include "board/movegen.h"
#include "search/pv.h"
#include "search/score.h"
#include "search/strength.h"
#include "search/pool.h"
#include "search/tt.h"
#include "search/wdl.h"
#include "uci/book.h"
#include "uci/examine.h"
#include "uci/option.h"
#include "uci/position.h"
#include "uci/info.h"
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

// Adds the move of text to *only when it is a legal move of the position not yet listed.
static void add_search_move(const char *text, const board *b, move_list *only) {
    const move m = move_read_text(text, b);
    if (m == MOVE_NONE || move_list_contains(only, m)) return;
    move_list legal;
    collect_legal_moves(&legal, b);
    if (move_list_contains(&legal, m)) only->move[only->size++] = m;
}

// Sets the limits of a search at a limited strength: its node budget within the request's, and
// the extra variations it chooses among, searched but not shown.
static void go_limit_strength(search_shared &input, const strength_plan &plan) {
    search_limits &limits = input.limits;
    if (plan.node_budget > 0 && (limits.node_limit <= 0 || plan.node_budget < limits.node_limit))
        limits.node_limit = plan.node_budget;
    search_params &params = input.params;
    params.shown_pv = params.multi_pv;
    params.multi_pv = std::max(params.multi_pv, std::min(plan.variations, PV_SLOTS));
}

// Picks the variation played among those of the deepest iteration that completed them all (a
// budget mostly ends the search inside an iteration, whose lines are then of two depths). When the
// choice is that iteration's first move or the search's own move, the search's own move is
// played; else a message names both moves of that iteration, followed by the played move's line
// of it, so that the last line shown begins with the move played.
static void go_choose_strength_move(engine &e, const strength_plan &plan, const strength_settings &settings) {
    const best_line *lines = nullptr;
    const int count = search_last_complete_set(e.pool, &lines);
    const int k = strength_choose(lines, count, plan, e.pool.input.board.position_key,
                                  strength_salt(settings, &e.strength.fresh_state));
    strength_choice &choice = e.strength;
    choice.played = true;
    choice.announced = false;
    choice.line = search_main_line(e.pool);
    const best_line &strength_line = choice.line;
    if (k == 0 || lines[k].move == strength_line.move) return;
    choice.line = lines[k];
    choice.announced = true;
    char played[8], best[8];
    move_write_text(strength_line.move, played, sizeof played);
    move_write_text(lines[0].move, best, sizeof best);
    emit_line("info string UCI_Elo %d plays %s instead of %s", settings.elo, played, best);
    char pv_text[PV_TEXT_MIN];
    pv_format(strength_line.pv, pv_text, sizeof pv_text);
    const int mate = score_mate_moves(strength_line.value);
    const wdl_permille chances = wdl_from_score(strength_line.value, wdl_material(e.pool.input.board));
    const report_wdl_words wdl = report_wdl_text(e.pool.input.params.report_wdl ? &chances : nullptr);
    if (mate != 0)
        emit_line("info depth %d score mate %d%s nodes %" PRId64 " pv %s", strength_line.depth, mate,
                  wdl.text, search_nodes(e.pool), pv_text);
    else
        emit_line("info depth %d score cp %d%s nodes %" PRId64 " pv %s", strength_line.depth,
                  strength_line.value, wdl.text, search_nodes(e.pool), pv_text);
}

limits_request go_read_words(char *line, const board *b, move_list *only, go_perft_request *perft) {
    limits_request params{-1.0, -1.0, -1.0, -1.0, -1, -1.0, -1, -1, 0, false, false};
    if (only != nullptr) only->size = 0;
    bool in_search_moves = false; // the words since "searchmoves" are moves, up to the next keyword
    char *cursor = line;
    next_word(&cursor); // the go itself
    while (char *word = next_word(&cursor)) {
        const bool was_in_search_moves = in_search_moves;
        in_search_moves = false;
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
        } else if (std::strcmp(word, "perft") == 0) {
            const int depth = text_to_int(argument_word(&cursor));
            if (perft != nullptr) *perft = go_perft_request{true, depth};
        } else if (std::strcmp(word, "ponder") == 0) {
            params.ponder = true;
        } else if (std::strcmp(word, "winc") == 0) {
            params.winc = text_to_int(argument_word(&cursor)) / 1000.0;
        } else if (std::strcmp(word, "wtime") == 0) {
            params.wtime = clock_seconds(argument_word(&cursor));
        } else if (std::strcmp(word, "searchmoves") == 0) {
            in_search_moves = true;
        } else if (was_in_search_moves) {
            // Unknown and illegal moves are skipped; the list goes on.
            in_search_moves = true;
            if (b != nullptr && only != nullptr) add_search_move(word, b, only);
        }
        // Any other word: no effect.
    }
    return params;
}

void parse_go(engine &e, char *line) {
    // A bare go analyses until stop, as go infinite.
    const bool bare = text_equal(line, "go");
    go_perft_request perft{false, 0};
    limits_request request = go_read_words(line, &e.position, &e.only_moves, &perft);
    if (perft.given) {
        // Read before anything of the search is touched, so that the next search is as without it.
        examine_perft(&e.position, perft.depth);
        return;
    }
    search_pool &pool = e.pool;
    search_shared &input = pool.input;
    search_clear(pool);
    move_list_copy(&input.only_moves, &e.only_moves);
    if (bare) request.infinite = true;
    board_copy(&input.board, &e.position);
    input.limits = limits_compute(request, input.board.side_to_move, settings_limits_options(e.options));
    input.params = settings_search_params(e.options);
    const strength_settings strength = settings_strength(e.options);
    const strength_plan plan = strength_plan_for(strength);
    e.strength.played = e.strength.announced = false;
    if (plan.active) go_limit_strength(input, plan);

    command_state_record &command = e.command;
    command.hold_bestmove = request.infinite || request.ponder;
    command.search_running = true;
    command.bestmove_pending = false;
    search_prepare(pool);
    // The book answers only a plain request: not an analysis, not a restricted root, not chess960.
    const bool book_allowed = option_bool(e.options, OPT_OWN_BOOK) && !input.limits.infinite &&
                              input.only_moves.size == 0 && !settings_chess960(e.options);
    const move book_move = book_allowed ? book_pick_move(e.book, &input.board) : MOVE_NONE;
    if (book_move != MOVE_NONE)
        search_report_given_move(pool, book_move);
    else {
        search_start(pool);
        if (plan.active) go_choose_strength_move(e, plan, strength);
    }
    search_finish_statistics(pool);
    command.search_running = false;
    command.bestmove_pending = command.hold_bestmove;
    if (!command.bestmove_pending) report_best_move(e);
}

const best_line &go_played_line(const engine &e) {
    return e.strength.played ? e.strength.line : search_best_line(e.pool);
}

void report_best_move(engine &e) {
    const search_pool &pool = e.pool;
    report_progress_lines(search_progress_of(pool));

    // The last lines shown begin with the move played, also when another thread found it (with
    // one thread and the full strength they stay as the search left them).
    const strength_choice &choice = e.strength;
    const best_line &record = go_played_line(e);
    if (!choice.played || !choice.announced) search_show_played_set(pool, record, choice.played);
    char best_text[8], ponder_text[8];
    move_write_text(record.move, best_text, sizeof best_text);
    if (record.pv[0] != MOVE_NONE && record.pv[0] == record.move && move_valid(record.pv[1])) {
        move_write_text(record.pv[1], ponder_text, sizeof ponder_text);
        emit_line("bestmove %s ponder %s", best_text, ponder_text);
    } else {
        emit_line("bestmove %s", best_text);
    }
}
