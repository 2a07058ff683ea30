// vexa-annotate: reviews games. Every position of each game's main line is searched by the
// engine's own search, in this process, at one effort; each move is judged against the best move
// of the position before it, and the games are written back as annotated PGN: "[%eval ...]" after
// every move, the marks ($6 ?!, $2 ?, $4 ??), the best line after a mistake or a blunder, each
// side's accuracy and counts in a first comment, an Annotator tag, and the record's own tags,
// comments and variations kept. The judgement is tools/review/judge.h's (the README has it).
//   vexa-annotate [OPTIONS] GAMES.pgn... [-o FILE]
// Games, and runs of REVIEW_RUN_POSITIONS positions within them, are shared out among --jobs
// engines (each with its own table, cleared at every run): at a fixed depth or node count on one
// thread per search the output is the same for any number of jobs. A game the tool cannot read
// is reported with its file, number and line and left out; the others are still reviewed.
// Exit status: 0 done, 1 a game refused or a file that cannot be read or written, 2 a usage error.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/output.h"
#include "base/system_thread.h"
#include "book/pgn.h"
#include "review/analysis.h"
#include "review/annotate.h"
#include "review/game.h"
#include "search/limits.h"
#include "search/pool.h"
#include "search/tt.h"
#include "tool_args.h"
#include "uci/command.h"

namespace {

constexpr int HASH_MIN_MB = 4; // the engine's smallest "Hash"
constexpr uint64_t NODES_MAX = uint64_t{1} << 40;
constexpr uint64_t MOVETIME_MAX = 3600000;
constexpr uint64_t FROM_MOVE_MAX = 100000;
constexpr size_t INPUT_BUFFER = 1 << 20;

const char USAGE[] =
    "usage: vexa-annotate [OPTIONS] GAMES.pgn... [-o FILE]\n"
    "  -o FILE           write the annotated games there (default: standard output)\n"
    "  --depth N         search each position to depth N, 1 to 63 (default 13)\n"
    "  --nodes N         or search each position for N nodes\n"
    "  --movetime MS     or search each position for MS milliseconds\n"
    "  --threads N       search threads of each search, 1 to 64 (default 1)\n"
    "  --jobs N          engines at work at once, 1 to 256 (default: the machine's cores)\n"
    "  --hash MB         table of each engine, 4 to the engine's largest \"Hash\" (default 16)\n"
    "  --option NAME=VALUE  an engine option (e.g. SyzygyPath=/tables), as setoption sets it\n"
    "  --side white|black|both  the side whose moves are judged (default both)\n"
    "  --from-move N     judge from full move N on (default 1)\n"
    "  GAMES.pgn may be - for standard input.\n";

struct settings {
    std::vector<std::string> inputs;
    std::string output;
    review_effort effort;
    int threads = 1;
    int jobs = 0;
    int hash_mb = REVIEW_DEFAULT_HASH;
    std::vector<tool_option> options;
    review_choice choice;
};

settings read_arguments(int argc, char **argv) {
    settings s;
    int efforts = 0;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "-o" || arg == "--output") {
            s.output = tool_option_value(argc, argv, &i);
        } else if (arg == "--depth") {
            s.effort.depth = static_cast<int>(
                tool_number("--depth", tool_option_value(argc, argv, &i), 1, MAX_ITERATION_DEPTH));
            efforts++;
        } else if (arg == "--nodes") {
            s.effort.nodes =
                static_cast<int64_t>(tool_number("--nodes", tool_option_value(argc, argv, &i), 1, NODES_MAX));
            efforts++;
        } else if (arg == "--movetime") {
            s.effort.movetime = static_cast<int>(
                tool_number("--movetime", tool_option_value(argc, argv, &i), 1, MOVETIME_MAX));
            efforts++;
        } else if (arg == "--threads") {
            s.threads = static_cast<int>(
                tool_number("--threads", tool_option_value(argc, argv, &i), 1, THREAD_SLOTS));
        } else if (arg == "--jobs") {
            s.jobs = static_cast<int>(tool_number("--jobs", tool_option_value(argc, argv, &i), 1, 256));
        } else if (arg == "--hash") {
            s.hash_mb = static_cast<int>(
                tool_number("--hash", tool_option_value(argc, argv, &i), HASH_MIN_MB, TT_MAX_MB));
        } else if (arg == "--option") {
            s.options.push_back(tool_engine_option_value(argc, argv, &i));
        } else if (arg == "--side") {
            const std::string side = tool_option_value(argc, argv, &i);
            if (side == "white")
                s.choice.side = WHITE;
            else if (side == "black")
                s.choice.side = BLACK;
            else if (side == "both")
                s.choice.side = REVIEW_BOTH_SIDES;
            else
                tool_usage_error("--side takes white, black or both, not " + tool_quoted(side));
        } else if (arg == "--from-move") {
            s.choice.from_move = static_cast<int>(
                tool_number("--from-move", tool_option_value(argc, argv, &i), 1, FROM_MOVE_MAX));
        } else if (arg.size() > 1 && arg[0] == '-') {
            tool_usage_error("unknown option " + tool_quoted(arg));
        } else {
            s.inputs.push_back(arg);
        }
    }
    if (s.inputs.empty()) tool_usage_error("no game file given");
    if (efforts > 1) tool_usage_error("give one of --depth, --nodes and --movetime");
    if (efforts == 0) s.effort.depth = REVIEW_DEFAULT_DEPTH;
    if (s.jobs == 0) s.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return s;
}

// ---- the games ----

struct game_slot {
    review_game game;
    std::vector<review_position> positions; // one more than the moves
    std::atomic<int> runs_left{0};
};

struct run_unit {
    game_slot *slot;
    size_t first, last; // positions
};

// Whether two paths name one file (the output must not overwrite an input being read).
bool same_file(const std::string &a, const std::string &b) {
    struct stat sa, sb;
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Reads every game of every input; a refused game is reported and left out.
std::vector<std::unique_ptr<game_slot>> read_games(const settings &s, bool *refused) {
    std::vector<FILE *> files;
    for (const std::string &name : s.inputs) {
        FILE *f = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
        if (!f) tool_fail("cannot open " + name + ": " + std::strerror(errno));
        std::setvbuf(f, nullptr, _IOFBF, INPUT_BUFFER);
        files.push_back(f);
    }
    std::vector<std::unique_ptr<game_slot>> games;
    pgn_game record;
    for (size_t n = 0; n < files.size(); n++) {
        pgn_reader reader;
        pgn_reader_init(&reader, files[n], true);
        while (pgn_read_game(&reader, &record)) {
            auto slot = std::make_unique<game_slot>();
            std::string error;
            if (!review_game_read(record, &slot->game, &error)) {
                tool_note(s.inputs[n] + ": game " + std::to_string(record.number) + " (line " +
                          std::to_string(record.first_line) + "): " + error);
                *refused = true;
                continue;
            }
            games.push_back(std::move(slot));
        }
        if (std::ferror(files[n])) tool_fail("cannot read " + s.inputs[n]);
        if (files[n] != stdin) std::fclose(files[n]);
    }
    return games;
}

// ---- the work ----

struct job;

struct shared_work {
    std::vector<run_unit> units;
    std::atomic<size_t> next{0};
    std::atomic<uint64_t> positions_done{0};
    std::mutex lock;
    std::condition_variable game_done;
    review_effort effort;
};

struct job {
    engine *e = nullptr;
    book_state book;
    shared_work *work = nullptr;
};

bool count_position(void *context) {
    static_cast<shared_work *>(context)->positions_done.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void job_body(void *argument) {
    job &j = *static_cast<job *>(argument);
    shared_work &w = *j.work;
    for (;;) {
        const size_t index = w.next.fetch_add(1);
        if (index >= w.units.size()) return;
        const run_unit &u = w.units[index];
        review_analyse_run(*j.e, &j.book, u.slot->game, u.first, u.last, w.effort, u.slot->positions.data(),
                           count_position, &w);
        if (u.slot->runs_left.fetch_sub(1) == 1) {
            std::lock_guard<std::mutex> hold(w.lock);
            w.game_done.notify_all();
        }
    }
}

void ignore_line(const char *) {}

// "games 2/10, positions 160/800, 42.1 positions/s, 0:15 left" on a terminal's standard error.
void show_progress(size_t games_done, size_t games, uint64_t done, uint64_t total, double seconds) {
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
    const long left = rate > 0 ? static_cast<long>(static_cast<double>(total - done) / rate + 0.5) : 0;
    std::fprintf(stderr, "\rgames %zu/%zu, positions %llu/%llu, %.1f positions/s, %ld:%02ld left  ",
                 games_done, games, static_cast<unsigned long long>(done),
                 static_cast<unsigned long long>(total), rate, left / 60, left % 60);
    std::fflush(stderr);
}

} // namespace

int main(int argc, char **argv) {
    tool_begin("vexa-annotate", USAGE, argc, argv);
    const settings s = read_arguments(argc, argv);
    if (!s.output.empty())
        for (const std::string &input : s.inputs)
            if (input == s.output || same_file(input, s.output))
                tool_usage_error("the output " + tool_quoted(s.output) + " is one of the inputs");

    // The fixed tables first: reading the games needs them.
    tool_engine_start(TOOL_ENGINE_EVALUATION, s.options);
    bool refused = false;
    std::vector<std::unique_ptr<game_slot>> games = read_games(s, &refused);

    FILE *out = stdout;
    if (!s.output.empty()) {
        out = std::fopen(s.output.c_str(), "wb");
        if (!out) tool_fail("cannot write " + s.output + ": " + std::strerror(errno));
    }

    shared_work work;
    work.effort = s.effort;
    uint64_t total_positions = 0;
    for (auto &slot : games) {
        const review_game &g = slot->game;
        slot->positions.resize(g.moves.size() + 1);
        const size_t first = review_first_position(g, s.choice);
        if (first >= g.moves.size()) continue; // nothing to judge
        int runs = 0;
        for (size_t p = first; p <= g.moves.size(); p += REVIEW_RUN_POSITIONS) {
            work.units.push_back({slot.get(), p, std::min(p + REVIEW_RUN_POSITIONS - 1, g.moves.size())});
            runs++;
        }
        slot->runs_left = runs;
        total_positions += g.moves.size() + 1 - first;
    }

    // The engines' protocol lines and reports are nobody's here.
    emit_line_redirect(ignore_line);
    const int job_count =
        static_cast<int>(std::clamp<size_t>(work.units.size(), 1, static_cast<size_t>(s.jobs)));
    std::vector<job> jobs(static_cast<size_t>(job_count));
    for (int i = 0; i < job_count; i++) {
        job &j = jobs[static_cast<size_t>(i)];
        j.e = i == 0 ? &tool_engine() : &tool_engine_make(s.options);
        j.work = &work;
        review_engine_prepare(*j.e, s.hash_mb, s.threads, &j.book);
        search_set_reporter(j.e->pool, nullptr);
    }
    int started = 0;
    for (job &j : jobs) started += thread_start_detached(job_body, &j) ? 1 : 0;
    if (started == 0) job_body(&jobs[0]); // no thread to be had: the work is done here

    const bool progress = isatty(fileno(stderr)) != 0;
    const auto start = std::chrono::steady_clock::now();
    const std::string annotator = std::string(ENGINE_NAME) + " (" + review_effort_text(s.effort) + ")";
    for (size_t n = 0; n < games.size(); n++) {
        game_slot &slot = *games[n];
        {
            std::unique_lock<std::mutex> hold(work.lock);
            while (slot.runs_left.load() > 0) {
                work.game_done.wait_for(hold, std::chrono::milliseconds(500));
                if (progress) {
                    const double seconds =
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    show_progress(n, games.size(), work.positions_done.load(), total_positions, seconds);
                }
            }
        }
        const review_result result = review_judge_game(slot.game, slot.positions, s.choice);
        const std::string text = review_write_pgn(slot.game, result, annotator);
        std::fwrite(text.data(), 1, text.size(), out);
        std::fflush(out);
        slot.positions.clear();
        slot.positions.shrink_to_fit();
    }
    if (progress) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        show_progress(games.size(), games.size(), work.positions_done.load(), total_positions, seconds);
        std::fputc('\n', stderr);
    }
    if (std::ferror(out) || (out != stdout && std::fclose(out) != 0)) tool_fail("cannot write " + s.output);
    std::fflush(stdout);
    // Without tearing anything down: the engines' extra search threads are parked.
    process_end(refused ? 1 : 0);
}
