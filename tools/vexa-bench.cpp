// vexa-bench: searches every position of the bench file to a fixed depth and reports the nodes,
// the best moves and the speed. Each position is searched as a controller would have the engine do
// it: "ucinewgame", "position fen ...", "go depth N", through the engine's own command handler,
// with the engine's protocol lines kept from the output. On one thread the node total is the
// search's signature: any change to it means the search does different work.
//   vexa-bench [--depth N] [--threads N] [--hash MB] [--file PATH]
// --depth 1 to 63 (default 11), --threads 1 to 64 (default 1), --hash 4 to the engine's largest
// "Hash" (default 64). Prints one line per position ("<index> nodes <n> bestmove <move> ;
// <description>") and then "nodes <total> time <milliseconds> nps <nodes per second>".
// Exit status: 0 done, 1 an unreadable bench file, 2 a usage error.
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "base/output.h"
#include "search/iterate.h"
#include "search/thread.h"
#include "search/tt.h"
#include "tool_args.h"
#include "uci/command.h"
#include "uci/option.h"

#ifndef VEXA_BENCH_FILE
#define VEXA_BENCH_FILE "bench/positions.txt"
#endif

namespace {

// About ten seconds for the whole file on one thread of the development machine.
constexpr int DEFAULT_DEPTH = 11;
constexpr int HASH_MIN_MB = 4; // the engine's smallest "Hash"

const char USAGE[] = "usage: vexa-bench [--depth N] [--threads N] [--hash MB] [--file PATH]\n"
                     "  --depth N    search depth, 1 to 63 (default 11)\n"
                     "  --threads N  search threads, 1 to 64 (default 1)\n"
                     "  --hash MB    table size, 4 to the engine's largest \"Hash\" (default 64)\n"
                     "  --file PATH  the positions (default bench/positions.txt)\n";

struct bench_position {
    std::string fen;
    std::string description;
};

// The move of the last "bestmove" line the engine sent.
char last_best_move[16];

void capture_line(const char *line) {
    if (std::strncmp(line, "bestmove ", 9) != 0) return;
    const char *move = line + 9;
    size_t length = std::strcspn(move, " ");
    if (length >= sizeof last_best_move) length = sizeof last_best_move - 1;
    std::memcpy(last_best_move, move, length);
    last_best_move[length] = '\0';
}

// Hands one command line to the engine, as the command loop would.
void command(const std::string &text) {
    std::vector<char> line(text.begin(), text.end());
    line.push_back('\0');
    command_execute(line.data());
}

std::string trim(const std::string &text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// "FEN ; description" lines; blank lines and lines beginning with '#' are skipped. Without --file
// the bench file is looked for under the working directory, then beside the program's directory
// (build/vexa-bench finds bench/positions.txt of its source tree from anywhere).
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
    std::vector<bench_position> positions;
    std::string line;
    while (std::getline(file, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        size_t separator = line.find(';');
        bench_position position;
        position.fen = trim(line.substr(0, separator));
        if (separator != std::string::npos) position.description = trim(line.substr(separator + 1));
        positions.push_back(position);
    }
    return positions;
}

// The search looks for commands on standard input every 10000 nodes and would take the end of the
// input, or a stray line, as a command. Standard input becomes a pipe that stays open and empty,
// so every poll finds nothing, as with a controller that waits for the result.
void detach_standard_input() {
    int ends[2];
#ifdef _WIN32
    bool ok = _pipe(ends, 256, _O_BINARY) == 0 && _dup2(ends[0], 0) == 0;
#else
    bool ok = pipe(ends) == 0 && dup2(ends[0], 0) == 0;
#endif
    if (!ok) tool_fail("cannot replace standard input");
    // ends[1] stays open for the life of the process: the pipe never reports its end.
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

    detach_standard_input();
    emit_line_redirect(capture_line);
    // The book would answer the start position without a search.
    tool_engine_start(TOOL_ENGINE_SEARCH, {{"OwnBook", "false"},
                                           {"Hash", std::to_string(hash_mb)},
                                           {"Number of Threads", std::to_string(threads)}});

    // Only the searches are timed: emptying the table between positions is no search work.
    int64_t total_nodes = 0;
    std::chrono::steady_clock::duration search_time{};
    for (size_t i = 0; i < positions.size(); i++) {
        last_best_move[0] = '\0';
        command("ucinewgame");
        command("position fen " + positions[i].fen);
        const auto start = std::chrono::steady_clock::now();
        command("go depth " + std::to_string(depth));
        search_time += std::chrono::steady_clock::now() - start;
        const int64_t nodes = search_total_nodes();
        total_nodes += nodes;
        std::printf("%zu nodes %" PRId64 " bestmove %s ; %s\n", i + 1, nodes, last_best_move,
                    positions[i].description.c_str());
        std::fflush(stdout);
    }
    const int64_t microseconds = std::chrono::duration_cast<std::chrono::microseconds>(search_time).count();
    const int64_t milliseconds = microseconds / 1000;
    const int64_t nps = microseconds > 0 ? static_cast<int64_t>(total_nodes * 1e6 / microseconds) : 0;
    std::printf("nodes %" PRId64 " time %" PRId64 " nps %" PRId64 "\n", total_nodes, milliseconds, nps);
    return 0;
}
