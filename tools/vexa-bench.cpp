// vexa-bench: searches every position of the bench file to a fixed depth and reports the nodes,
// the best moves and the speed. Each position is searched as a controller would have the engine do
// it: "ucinewgame", "position fen ...", "go depth N", through the engine's own command handler,
// with the engine's protocol lines kept from the output. On one thread the node total is the
// search's signature: any change to it means the search does different work.
//   vexa-bench [--depth N] [--threads N] [--hash MB] [--file PATH]
// --depth 1 to 63 (default 11), --threads 1 to 64 (default 1), --hash 4 to the engine's largest
// "Hash" (default 64). Prints one line per position ("<index> nodes <n> bestmove <move> ;
// <description>") and then the totals: "nodes <total>", "time <milliseconds>", "nps <nodes per
// second>", one line each.
// Exit status: 0 done, 1 an unreadable bench file, 2 a usage error.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "search/limits.h"
#include "search/pool.h"
#include "search/tt.h"
#include "tool_args.h"
#include "uci/bench.h"

#ifndef VEXA_BENCH_FILE
#define VEXA_BENCH_FILE "bench/positions.txt"
#endif

namespace {

constexpr int DEFAULT_DEPTH = BENCH_DEFAULT_DEPTH;
constexpr int HASH_MIN_MB = 4; // the engine's smallest "Hash"

const char USAGE[] = "usage: vexa-bench [--depth N] [--threads N] [--hash MB] [--file PATH]\n"
                     "  --depth N    search depth, 1 to 63 (default 11)\n"
                     "  --threads N  search threads, 1 to 64 (default 1)\n"
                     "  --hash MB    table size, 4 to the engine's largest \"Hash\" (default 64)\n"
                     "  --file PATH  the positions (default bench/positions.txt)\n";

// The bench file's positions. Without --file the file is looked for under the working directory,
// then beside the program's directory (build/vexa-bench finds bench/positions.txt of its source tree
// from anywhere).
std::vector<bench_position> read_positions(const char *path, bool given, const char *program) {
    std::ifstream file(path);
    if (!file && !given) {
        std::string fallback = program;
        size_t slash = fallback.find_last_of("/\\");
        fallback =
            (slash == std::string::npos ? std::string(".") : fallback.substr(0, slash)) + "/../" + path;
        file.open(fallback);
    }
    if (!file) tool_fail(std::string("cannot read ") + path);
    std::stringstream text;
    text << file.rdbuf();
    return bench_read(text.str());
}

} // namespace

int main(int argc, char **argv) {
    tool_begin("vexa-bench", USAGE, argc, argv);
    int depth = DEFAULT_DEPTH;
    int threads = 1;
    int hash_mb = 64;
    const char *path = VEXA_BENCH_FILE;
    bool path_given = false;
    for (int i = 1; i < argc; i++) {
        const std::string option = argv[i];
        if (option == "--depth")
            depth = static_cast<int>(
                tool_number("--depth", tool_option_value(argc, argv, &i), 1, MAX_ITERATION_DEPTH));
        else if (option == "--threads")
            threads = static_cast<int>(
                tool_number("--threads", tool_option_value(argc, argv, &i), 1, THREAD_SLOTS));
        else if (option == "--hash")
            hash_mb = static_cast<int>(
                tool_number("--hash", tool_option_value(argc, argv, &i), HASH_MIN_MB, TT_MAX_MB));
        else if (option == "--file")
            path = tool_option_value(argc, argv, &i), path_given = true;
        else
            tool_usage_error("unknown argument " + tool_quoted(option));
    }
    std::vector<bench_position> positions = read_positions(path, path_given, argv[0]);

    tool_engine_start(TOOL_ENGINE_BOARD);
    // The book would answer the start position without a search.
    bench_run(tool_engine(), positions, depth,
              {"setoption name OwnBook value false", "setoption name Hash value " + std::to_string(hash_mb),
               "setoption name Number of Threads value " + std::to_string(threads)});
    return 0;
}
