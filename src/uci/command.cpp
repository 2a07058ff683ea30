// The command loop and its line reading, the line handler and the engine's one-time initialisation.
#include "uci/command.h"

#include <cstdio>
#include <cstring>

#include "base/output.h"
#include "base/util.h"
#include "search/pool.h"
#include "search/tt.h"
#include "uci/book.h"
#include "uci/go.h"
#include "uci/input.h"
#include "uci/examine.h"
#include "uci/option.h"
#include "uci/setoption.h"
#include "uci/position.h"
#include "uci/info.h"
#include "uci/settings.h"

void engine_startup(engine &e) {
    option_defaults(e.options);
    settings_apply_weights(e);
    e.pool.input.table = &e.table;
    search_set_poll_hook(e.pool, command_poll, &e);
    search_set_reporter(e.pool, &UCI_REPORTER);
}

void engine_init_once(engine &e) {
    if (e.command.init_done) return;
    e.command.init_done = true;
    book_reload(e.book, option_bool(e.options, OPT_OWN_BOOK), option_text(e.options, OPT_BOOK_FILE));
    tt_allocate_megabytes(e.table, option_int(e.options, OPT_HASH));
    threads_resize(e.pool, option_int(e.options, OPT_THREADS));
}

// Sends the pending bestmove of a search that ended while it was held.
static void command_release_bestmove(engine &e) {
    report_best_move(e);
    e.command.bestmove_pending = false;
}

void command_execute(engine &e, char *line) {
    command_state_record &command_state = e.command;
    bool busy = command_state.search_running || command_state.bestmove_pending;
    // Blanks and tabs that end a line are ignored, as those between its words are: "isready " is
    // isready, and "position " the bare position that sets the start position.
    text_trim_end(line);

    if (text_starts_with(line, "debug ")) return;
    if (text_starts_with(line, "go ") || text_equal(line, "go")) {
        if (busy) return;
        engine_init_once(e);
        parse_go(e, line);
    } else if (text_equal(line, "isready")) {
        if (!busy) engine_init_once(e);
        emit_line("readyok");
    } else if (text_equal(line, "ponderhit")) {
        if (command_state.search_running) {
            // The search goes on under the limits computed at go.
            search_limits_clear_infinite(e.pool);
            command_state.hold_bestmove = false;
        } else if (command_state.bestmove_pending) {
            command_release_bestmove(e);
        }
    } else if (text_starts_with(line, "position ") || text_equal(line, "position")) {
        if (busy) return;
        engine_init_once(e);
        handle_position(e, line);
    } else if (text_equal(line, "quit")) {
        // The extra threads are told to end but not waited for; the process exit ends them.
        threads_release(e.pool);
        process_end(0);
    } else if (text_starts_with(line, "setoption ")) {
        if (busy) return;
        handle_setoption(e, line);
    } else if (text_equal(line, "stop")) {
        if (command_state.search_running) {
            search_request_stop(e.pool);
            command_state.hold_bestmove = false;
        } else if (command_state.bestmove_pending) {
            command_release_bestmove(e);
        }
    } else if (text_equal(line, "uci")) {
        emit_line("id name %s", ENGINE_NAME);
        emit_line("id author %s", ENGINE_AUTHORS);
        option_print_all(e.options);
        emit_line("uciok");
    } else if (text_equal(line, "ucinewgame")) {
        if (!busy && command_state.init_done) tt_clear(e.table);
    } else if (text_equal(line, "d")) {
        // Like isready and uci, answered during a search too: the search works on its own copy.
        examine_board(&e.position);
    } else if (text_equal(line, "eval")) {
        examine_eval(&e.position, e.pool.weights);
    }
}

// Reads the next command line, or ends the process at the end of input. Tabs become blanks here, so
// that every command takes them as the blanks between its words.
static void command_read_line(const engine &e, char *line, int size) {
    if (!e.input->read_line(line, size)) process_end(0);
    for (char *p = line; *p != '\0'; p++)
        if (*p == '\t') *p = ' ';
}

void command_step(engine &e) {
    // Its own buffer: the loop's line may still be in use by the go that is polling.
    char *line = e.lines.polled;
    command_read_line(e, line, COMMAND_LINE_SIZE);
    command_execute(e, line);
}

void command_poll(void *engine_pointer) {
    engine &e = *static_cast<engine *>(engine_pointer);
    if (search_stop_requested(e.pool)) return;
    while (e.input->has_line()) {
        command_step(e);
        if (search_stop_requested(e.pool)) return;
    }
}

void command_loop(engine &e) {
    char *line = e.lines.read;
    e.command = command_state_record{};
    search_clear(e.pool);
    // A position line without "fen " sets the start position.
    char start[] = "position startpos";
    handle_position(e, start);
    for (;;) {
        command_read_line(e, line, COMMAND_LINE_SIZE);
        command_execute(e, line);
    }
}
