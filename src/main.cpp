// Program entry: the start-up sequence, then the UCI command loop, or the bench when the program
// is started as "engine bench [DEPTH]", or the SPSA input lines for "engine spsa".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/output.h"
#include "base/system_thread.h"
#include "base/util.h"
#include "search/limits.h"
#include "uci/bench.h"
#include "uci/command.h"
#include "uci/spsa.h"

namespace {

[[noreturn]] void usage(const char *program) {
    std::fprintf(stderr, "usage: %s [bench [DEPTH] | spsa]  (DEPTH 1 to %d, default %d)\n", program,
                 MAX_ITERATION_DEPTH, BENCH_DEFAULT_DEPTH);
    std::exit(2);
}

// The depth of the bench argument: a whole number of 1 .. MAX_ITERATION_DEPTH, else a usage error.
int bench_depth(int argc, char **argv) {
    if (argc == 2) return BENCH_DEFAULT_DEPTH;
    const char *text = argv[2];
    if (argc > 3 || *text == '\0' || std::strspn(text, "0123456789") != std::strlen(text)) usage(argv[0]);
    const int depth = text_to_int(text);
    if (depth < 1 || depth > MAX_ITERATION_DEPTH) usage(argv[0]);
    return depth;
}

// The engine proper, on a thread whose stack does not depend on the process's stack limit: thread 0
// of every search is this one. depth > 0 runs the bench to that depth instead of the command loop.
void program_body(void *bench_depth_pointer) {
    const int depth = *static_cast<const int *>(bench_depth_pointer);
    // The program's engine: static, so that its untouched parts (the records of threads never made)
    // cost no memory, and never destroyed while parked threads may still read it.
    static engine program_engine;
    engine_startup(program_engine);
    if (depth > 0) {
        // The book would answer the start position without a search.
        bench_run(program_engine, bench_builtin_positions(), depth, {"setoption name OwnBook value false"});
        process_end(0);
    }
    command_loop(program_engine);
}

} // namespace

int main(int argc, char **argv) {
    if (argc >= 2 && std::strcmp(argv[1], "spsa") == 0) {
        if (argc > 2) usage(argv[0]);
        // No banner: the output is a tester's input as it stands.
        spsa_print_inputs();
        process_end(0);
    }
    const bool bench = argc >= 2 && std::strcmp(argv[1], "bench") == 0;
    if (argc >= 2 && !bench) usage(argv[0]);
    int depth = bench ? bench_depth(argc, argv) : 0;

    // No library buffers: the input poll looks at the operating system's pipe, so no command
    // bytes may wait in a read-ahead buffer, and every output line must leave at once.
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    std::printf("%s by %s\n", ENGINE_NAME, ENGINE_AUTHORS);
    thread_run_joined(program_body, &depth);
    process_end(0);
}
