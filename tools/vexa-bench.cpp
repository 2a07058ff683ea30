// vexa-bench: searches every position of the bench file to a fixed depth and reports the nodes,
// the best moves and the speed. Each position is searched as a controller would have the engine do
// it: "ucinewgame", "position fen ...", "go depth N", through the engine's own command handler,
// with the engine's protocol lines kept from the output. On one thread the node total is the
// search's signature: any change to it means the search does different work.
//   vexa-bench [--depth N] [--threads N] [--hash MB] [--file PATH]
// Prints one line per position ("<index> nodes <n> bestmove <move> ; <description>") and then
// "nodes <total> time <milliseconds> nps <nodes per second>".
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

#include "eval/king_safety.h"
#include "search/iterate.h"
#include "uci/command.h"
#include "search/thread.h"
#include "search/tt.h"
#include "uci/option.h"
#include "base/output.h"

#ifndef VEXA_BENCH_FILE
#define VEXA_BENCH_FILE "bench/positions.txt"
#endif

namespace {

// About ten seconds for the whole file on one thread of the development machine.
constexpr int DEFAULT_DEPTH = 11;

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
    if (!file) {
        std::fprintf(stderr, "vexa-bench: cannot read %s\n", path);
        std::exit(1);
    }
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

// A count from the command line: decimal digits only, within 1 .. limit.
bool read_count(const char *text, int limit, int *value) {
    if (text == nullptr || *text == '\0') return false;
    long long number = 0;
    for (const char *p = text; *p; p++) {
        if (*p < '0' || *p > '9') return false;
        number = number * 10 + (*p - '0');
        if (number > limit) return false;
    }
    if (number < 1) return false;
    *value = static_cast<int>(number);
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: vexa-bench [--depth N] [--threads N] [--hash MB] [--file PATH]\n");
    return 1;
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
    if (!ok) {
        std::fprintf(stderr, "vexa-bench: cannot replace standard input\n");
        std::exit(1);
    }
    // ends[1] stays open for the life of the process: the pipe never reports its end.
}

} // namespace

int main(int argc, char **argv) {
    int depth = DEFAULT_DEPTH;
    int threads = 1;
    int hash_mb = 64;
    const char *path = VEXA_BENCH_FILE;
    bool path_given = false;
    for (int i = 1; i < argc; i++) {
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = false;
        if (std::strcmp(argv[i], "--depth") == 0)
            ok = read_count(value, MAX_ITERATION_DEPTH, &depth);
        else if (std::strcmp(argv[i], "--threads") == 0)
            ok = read_count(value, THREAD_SLOTS, &threads);
        else if (std::strcmp(argv[i], "--hash") == 0)
            ok = read_count(value, TT_MAX_MB, &hash_mb);
        else if (std::strcmp(argv[i], "--file") == 0) {
            path = value;
            path_given = ok = value != nullptr;
        }
        if (!ok) return usage();
        i++;
    }
    std::vector<bench_position> positions = read_positions(path, path_given, argv[0]);

    detach_standard_input();
    engine_startup();
    emit_line_redirect(capture_line);
    // The book would answer the start position without a search.
    command("setoption name OwnBook value false");
    command("setoption name Hash value " + std::to_string(hash_mb));
    command("setoption name Number of Threads value " + std::to_string(threads));
    command("isready");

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
