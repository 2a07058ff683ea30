// Browser entry of the engine (the WebAssembly build, run inside a Web Worker): the command loop
// on a thread of its own, reading the lines the page posts, and every output line handed to the
// worker's script. Two forms: with threads (a cross-origin isolated page: shared memory), where
// the command thread blocks on the queue of posted lines; and on one thread, where reading a line
// and the search's poll give the worker's event loop its turn (ASYNCIFY) so posted lines arrive.
// A page has no program arguments, so the bench is a command here: "bench [DEPTH]". A review of a
// game (web_review.h) is requested through vexa_web_review and run here too.
#include <cstdio>
#include <cstring>

#include <emscripten.h>

#include "base/output.h"
#include "base/system_thread.h"
#include "base/util.h"
#include "search/limits.h"
#include "uci/bench.h"
#include "uci/command.h"
#include "uci/input.h"
#include "uci/option.h"
#include "web_review.h"

#ifdef __EMSCRIPTEN_PTHREADS__
#include <emscripten/threading.h>
#endif

namespace {

#ifdef __EMSCRIPTEN_PTHREADS__

// Output lines go to the worker's script on the runtime thread, in order.
void web_emit(const char *line) {
    MAIN_THREAD_EM_ASM({ Module.vexaLine(UTF8ToString($0)); }, line);
}

const input_source &web_queue = INPUT_QUEUE;

void web_wake() {}

#else

void web_emit(const char *line) {
    EM_ASM({ Module.vexaLine(UTF8ToString($0)); }, line);
}

// Sleeps until the worker's script posts a line (vexa_web_post calls the stored resolver).
// clang-format off
EM_ASYNC_JS(void, web_wait_for_post, (), {
    await new Promise(function(resolve) { Module.vexaWake = resolve; });
});

// Lets the worker's event loop run the messages waiting for it (a message on a channel of its own
// is queued behind them), then goes on.
EM_ASYNC_JS(void, web_yield, (), {
    await new Promise(function(resolve) {
        const channel = new MessageChannel();
        channel.port1.onmessage = function() { resolve(); };
        channel.port2.postMessage(0);
    });
});
// clang-format on

// How long the search may run without letting the page's lines in.
constexpr double WEB_YIELD_MILLISECONDS = 10.0;
double last_yield = 0.0;

bool web_has_line() {
    const double now = emscripten_get_now();
    if (now - last_yield >= WEB_YIELD_MILLISECONDS) {
        web_yield();
        last_yield = emscripten_get_now();
    }
    return INPUT_QUEUE.has_line();
}

bool web_read_line(char *line, int size) {
    while (!INPUT_QUEUE.has_line()) web_wait_for_post();
    last_yield = emscripten_get_now();
    return INPUT_QUEUE.read_line(line, size);
}

const input_source web_single_source = {web_has_line, web_read_line};
const input_source &web_queue = web_single_source;

void web_wake() {
    EM_ASM({
        const wake = Module.vexaWake;
        if (wake) {
            Module.vexaWake = null;
            wake();
        }
    });
}

#endif

// The page's engine.
engine web_engine;

// The bench as the native program's argument runs it, then the engine as it was: the output back
// to the page, the input poll again, the book as chosen.
void web_bench(int depth) {
    const bool own_book = option_bool(web_engine.options, OPT_OWN_BOOK);
    bench_run(web_engine, bench_builtin_positions(), depth, {"setoption name OwnBook value false"});
    emit_line_redirect(web_emit);
    search_set_poll_hook(web_engine.pool, command_poll, &web_engine);
    char restore[] = "setoption name OwnBook value true";
    if (own_book) command_execute(web_engine, restore);
}

// True when line was a bench command, which has then been run: "bench" alone (the default depth)
// or with a depth of 1 .. MAX_ITERATION_DEPTH (saturated into that range).
bool web_bench_command(const char *line) {
    if (std::strcmp(line, "bench") != 0 && std::strncmp(line, "bench ", 6) != 0) return false;
    const char *argument = line + 5;
    while (*argument == ' ') argument++;
    int depth = BENCH_DEFAULT_DEPTH;
    if (*argument != '\0') {
        depth = text_to_int(argument);
        if (depth < 1) depth = 1;
        if (depth > MAX_ITERATION_DEPTH) depth = MAX_ITERATION_DEPTH;
    }
    web_bench(depth);
    return true;
}

bool web_source_has_line() {
    return web_queue.has_line();
}

// Lines from the queue; a bench command is served here while no search runs (during a search it
// goes on to the command handler like any other line it does not know).
bool web_source_read_line(char *line, int size) {
    for (;;) {
        if (!web_queue.read_line(line, size)) return false;
        const command_state_record &command = web_engine.command;
        if (command.search_running || command.bestmove_pending) return true;
        if (std::strcmp(line, "review") == 0)
            web_review_run(web_engine, web_queue, web_emit);
        else if (!web_bench_command(line))
            return true;
    }
}

const input_source web_source = {web_source_has_line, web_source_read_line};

// The worker's script is told the engine has ended before the process ends (the one-thread form's
// runtime, kept alive while it waits for lines, would not say it).
void web_end() {
#ifdef __EMSCRIPTEN_PTHREADS__
    MAIN_THREAD_EM_ASM({ Module.vexaEnd(); });
#else
    EM_ASM({ Module.vexaEnd(); });
#endif
}

void web_body(void *) {
    engine_startup(web_engine);
    command_loop(web_engine);
}

} // namespace

// Called by the worker's script with each text the page posts (one or more command lines).
extern "C" EMSCRIPTEN_KEEPALIVE void vexa_web_post(const char *text) {
    input_queue_post(text);
    web_wake();
}

// Called by the worker's script with a review request: the game's PGN text and its effort (a
// depth, or a node count when nodes is above 0), run once the lines posted before it are served.
extern "C" EMSCRIPTEN_KEEPALIVE void vexa_web_review(const char *pgn, int depth, int nodes) {
    web_review_request(pgn, depth, nodes);
    input_queue_post("review");
    web_wake();
}

int main() {
    web_engine.input = &web_source;
    process_on_end(web_end);
    emit_line_redirect(web_emit);
    emit_line("%s by %s", ENGINE_NAME, ENGINE_AUTHORS);
#ifdef __EMSCRIPTEN_PTHREADS__
    emit_line("info string threads: the page is cross-origin isolated, so Threads up to %d can search",
              emscripten_num_logical_cores());
#else
    emit_line("info string one thread: the page is not cross-origin isolated (no shared memory), so "
              "every search runs on one thread whatever Threads says");
#endif
    thread_run_joined(web_body, nullptr);
    process_end(0);
}
