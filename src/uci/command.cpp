// The command loop, the line handler and the engine's one-time initialisation.
#include "uci/command.h"

#include <cstdio>
#include <cstring>

#include "eval/king_safety.h"
#include "uci/engine_hooks.h"
#include "uci/go.h"
#include "uci/option.h"
#include "base/output.h"
#include "uci/position.h"
#include "base/util.h"

bool init_done = false;
bool search_running = false;
bool hold_bestmove = false;
bool bestmove_pending = false;

void startup_tables_init() {
    tt_init();
    book_reset_state();
}

void engine_init_once() {
    if (init_done) return;
    init_done = true;
    int requested = option_int("Number of Threads");
    // At least one thread, whatever the stored value.
    thread_count = requested > THREADS_MAX ? THREADS_MAX : requested < 1 ? 1 : requested;
    book_reload();
    tt_allocate();
    pawn_init();
    pawn_alloc();
    material_init();
    material_alloc();
    piece_square_init();
    eval_init();
    report_lock_init();
    threads_set_exit(false);
    threads_create();
}

// Sends the pending bestmove of a search that ended while it was held.
static void command_release_bestmove() {
    report_best_move();
    bestmove_pending = false;
}

void command_execute(char *line) {
    bool busy = search_running || bestmove_pending;

    if (text_starts_with(line, "debug ")) return;
    if (text_starts_with(line, "go ")) {
        if (busy) return;
        engine_init_once();
        parse_go(line);
    } else if (text_equal(line, "isready")) {
        if (!busy) engine_init_once();
        emit_line("readyok");
    } else if (text_equal(line, "ponderhit")) {
        if (search_running) {
            // The search goes on under the limits computed at go.
            search_limits_clear_infinite();
            hold_bestmove = false;
        } else if (bestmove_pending) {
            command_release_bestmove();
        }
    } else if (text_starts_with(line, "position ")) {
        if (busy) return;
        engine_init_once();
        handle_position(line);
    } else if (text_equal(line, "quit")) {
        // The extra threads are told to end but not waited for; the process exit ends them.
        threads_set_exit(true);
        threads_resume();
        process_end(0);
    } else if (text_starts_with(line, "setoption ")) {
        if (busy) return;
        handle_setoption(line);
        // The weights follow every option change, also before the first initialisation.
        pawn_read_options();
        material_read_options();
        book_reload();
        piece_square_init();
        eval_read_options();
    } else if (text_equal(line, "stop")) {
        if (search_running) {
            search_request_stop();
            hold_bestmove = false;
        } else if (bestmove_pending) {
            command_release_bestmove();
        }
    } else if (text_equal(line, "uci")) {
        emit_line("id name %s", ENGINE_NAME);
        emit_line("id author %s", ENGINE_AUTHORS);
        option_print_all();
        emit_line("uciok");
    } else if (text_equal(line, "ucinewgame")) {
        if (!busy && init_done) tt_clear();
    }
}

void command_step() {
    // Its own buffer: the loop's line may still be in use by the go that is polling.
    static char line[COMMAND_LINE_SIZE];
    if (!my_file_read_line(stdin, line, sizeof line)) process_end(0);
    command_execute(line);
}

void command_loop() {
    static char line[COMMAND_LINE_SIZE];
    init_done = false;
    search_running = false;
    hold_bestmove = false;
    bestmove_pending = false;
    search_clear();
    // A position line without "fen " sets the start position.
    char start[] = "position startpos";
    handle_position(start);
    for (;;) {
        if (!my_file_read_line(stdin, line, sizeof line)) process_end(0);
        command_execute(line);
    }
}
