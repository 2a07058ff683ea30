// The go command: how its words are read and the limits and time budgets they give.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <vector>

#include "board/board.h"
#include "board_setup.h"
#include "uci/go.h"

namespace {

limits_request read_words(const char *line) {
    std::string copy = line;
    return go_read_words(copy.data());
}

TEST(GoTest, WordRules) {
    struct Case {
        const char *line;
        double wtime, btime, winc, binc;
        int movestogo;
        double movetime;
        int depth, mate;
        long long nodes;
        bool infinite, ponder;
    };
    const Case cases[] = {
        {"go infinite", -1, -1, -1, -1, -1, -1, -1, -1, 0, true, false},
        {"go wtime 60000 btime 30500 winc 1000 binc 0", 60, 30.5, 1, 0, -1, -1, -1, -1, 0, false, false},
        // Runs of blanks are one separator; a later keyword overrides an earlier one.
        {"go   depth 3    depth  7 ", -1, -1, -1, -1, -1, -1, 7, -1, 0, false, false},
        // Keywords match in full and case-sensitively; a tab is part of a word.
        {"go Depth 5 depths 4 depth\t6 mate 2", -1, -1, -1, -1, -1, -1, -1, 2, 0, false, false},
        // The argument follows the integer rule: no digits reads as 0, trailing junk is ignored.
        {"go movetime abc movestogo 12x", -1, -1, -1, -1, 12, 0, -1, -1, 0, false, false},
        // An argument is consumed even when it is itself a keyword.
        {"go depth infinite", -1, -1, -1, -1, -1, -1, 0, -1, 0, false, false},
        {"go nodes 123456789012 ponder", -1, -1, -1, -1, -1, -1, -1, -1, 123456789012LL, false, true},
        // Saturation instead of overflow.
        {"go depth 99999999999 nodes -99999999999999999999", -1, -1, -1, -1, -1, -1, 2147483647, -1,
         INT64_MIN, false, false},
        // A clock given as negative means no time left (limits of 0), not an absent clock.
        {"go wtime -5000", 0, -1, -1, -1, -1, -1, -1, -1, 0, false, false},
        // searchmoves has no effect; the moves after it are skipped like other words.
        {"go searchmoves e2e4 d2d4 movetime 100", -1, -1, -1, -1, -1, 0.1, -1, -1, 0, false, false},
    };
    for (const Case &c : cases) {
        limits_request p = read_words(c.line);
        EXPECT_DOUBLE_EQ(p.wtime, c.wtime) << c.line;
        EXPECT_DOUBLE_EQ(p.btime, c.btime) << c.line;
        EXPECT_DOUBLE_EQ(p.winc, c.winc) << c.line;
        EXPECT_DOUBLE_EQ(p.binc, c.binc) << c.line;
        EXPECT_EQ(p.movestogo, c.movestogo) << c.line;
        EXPECT_DOUBLE_EQ(p.movetime, c.movetime) << c.line;
        EXPECT_EQ(p.depth, c.depth) << c.line;
        EXPECT_EQ(p.mate, c.mate) << c.line;
        EXPECT_EQ(p.nodes, c.nodes) << c.line;
        EXPECT_EQ(p.infinite, c.infinite) << c.line;
        EXPECT_EQ(p.ponder, c.ponder) << c.line;
    }
}

// perft takes its number as the other keywords do, and leaves the limits alone.
TEST(GoTest, PerftWord) {
    struct Case {
        const char *line;
        bool given;
        int depth;
        int limit_depth; // the request's depth
    };
    const Case cases[] = {
        {"go perft 5", true, 5, -1},
        {"go   perft   3  ", true, 3, -1},
        {"go perft 2 perft 4 depth 6", true, 4, 6},
        {"go perft depth 6", true, 0, -1}, // the word after perft is its number, whatever it is
        {"go perft -7", true, -7, -1},
        {"go perft 99999999999", true, 2147483647, -1},
        {"go depth 6", false, 0, 6},
        {"go Perft 5 perfts 4", false, 0, -1},
    };
    for (const Case &c : cases) {
        std::string copy = c.line;
        go_perft_request perft{false, 0};
        const limits_request p = go_read_words(copy.data(), nullptr, nullptr, &perft);
        EXPECT_EQ(perft.given, c.given) << c.line;
        EXPECT_EQ(perft.depth, c.depth) << c.line;
        EXPECT_EQ(p.depth, c.limit_depth) << c.line;
    }
}

TEST(GoDeathTest, MissingArgument) {
    for (const char *line :
         {"go depth", "go wtime 1000 btime", "go nodes", "go movetime   ", "go perft", "go depth 3 perft "}) {
        EXPECT_EXIT(read_words(line), ::testing::ExitedWithCode(1), "^parse_go\\(\\): missing argument\n$")
            << line;
    }
}

TEST(GoTest, Limits) {
    struct Case {
        const char *line;
        int side;
        limits_options options;
        bool has_depth;
        int max_depth;
        bool has_time;
        double soft, hard;
        bool infinite;
    };
    const limits_options plain{0, 0, false};
    const Case cases[] = {
        {"go wtime 60000 btime 60000 winc 0 binc 0", WHITE, plain, false, 0, true, 56.0 / 30, 28.0, false},
        {"go wtime 60000 btime 60000 winc 0 binc 0",
         WHITE,
         {0, 0, true},
         false,
         0,
         true,
         56.0 / 30 * 1.25,
         28.0,
         false},
        {"go wtime 10000 winc 2000 movestogo 5", WHITE, plain, false, 0, true, 3.3, 8.25, false},
        // Own time at most 1 / 0.95 s: both budgets 0.
        {"go wtime 900 btime 900", WHITE, plain, false, 0, true, 0.0, 0.0, false},
        // Moves to go outside 1 .. 30 mean 30; 1 stays, and the soft budget is capped at what is available.
        {"go wtime 10000 movestogo 0", WHITE, plain, false, 0, true, 8.5 / 30, 4.25, false},
        {"go wtime 10000 movestogo 45", WHITE, plain, false, 0, true, 8.5 / 30, 4.25, false},
        {"go wtime 10000 movestogo 1", WHITE, {0, 0, true}, false, 0, true, 8.5, 8.5, false},
        // Black uses its own clock; with only White's clock given there is no time limit.
        {"go wtime 60000 btime 20000 binc 500", BLACK, plain, false, 0, true, (18.0 + 14.5) / 30, 16.25,
         false},
        {"go wtime 60000 winc 500", BLACK, plain, false, 0, false, 0, 0, false},
        // A fixed time per move: the soft budget is five times larger.
        {"go movetime 2500 wtime 60000", WHITE, plain, false, 0, true, 12.5, 2.5, false},
        {"go movetime 2500", WHITE, {0, 3, false}, false, 0, true, 15.0, 3.0, false},
        {"go wtime 60000", WHITE, {0, 3, false}, false, 0, true, 15.0, 3.0, false},
        {"go movetime 0", WHITE, plain, false, 0, true, 0.0, 0.0, false},
        // Depth and mate limits; "Search Depth" wins over both.
        {"go depth 0", WHITE, plain, true, 0, false, 0, 0, false},
        {"go mate 3", WHITE, plain, true, 5, false, 0, 0, false},
        {"go mate 0", WHITE, plain, true, -1, false, 0, 0, false},
        {"go depth 2 mate 3", WHITE, plain, true, 2, false, 0, 0, false},
        {"go depth 2 mate 3", WHITE, {7, 0, false}, true, 7, false, 0, 0, false},
        {"go mate 2000000000", WHITE, plain, true, 2147483647, false, 0, 0, false},
        // Analysis and pondering keep their limits but are infinite.
        {"go infinite", WHITE, plain, false, 0, false, 0, 0, true},
        {"go ponder wtime 60000 btime 60000", WHITE, plain, false, 0, true, 56.0 / 30, 28.0, true},
        {"go nodes 1000", WHITE, plain, false, 0, false, 0, 0, false},
        // The reserve kept back from the own clock is the move overhead (1 s by default).
        {"go wtime 1000 winc 10",
         WHITE,
         {0, 0, false, 0.05},
         false,
         0,
         true,
         (0.9 + 0.29) / 30,
         0.595,
         false},
        {"go wtime 60000", WHITE, {0, 0, false, 0.0}, false, 0, true, 57.0 / 30, 28.5, false},
    };
    for (const Case &c : cases) {
        search_limits l = limits_compute(read_words(c.line), c.side, c.options);
        EXPECT_EQ(l.node_limit, std::strstr(c.line, "nodes") ? 1000 : 0) << c.line;
        EXPECT_EQ(l.has_depth_limit, c.has_depth) << c.line;
        EXPECT_EQ(l.max_depth, c.max_depth) << c.line;
        EXPECT_EQ(l.has_time_limit, c.has_time) << c.line;
        EXPECT_NEAR(l.soft_time, c.soft, 1e-12) << c.line;
        EXPECT_NEAR(l.hard_time, c.hard, 1e-12) << c.line;
        EXPECT_EQ(l.infinite, c.infinite) << c.line;
    }
}

// The moves after "searchmoves", up to the next keyword: the legal ones, each once; other words
// are skipped.
TEST(GoTest, SearchMoves) {
    test_board start;
    const struct {
        const char *line;
        std::vector<std::string> moves;
        int depth;
    } cases[] = {
        {"go depth 8 searchmoves a2a3 h2h3", {"a2a3", "h2h3"}, 8},
        {"go searchmoves e2e4 zz e7e5 e2e4 g1f3 depth 3 a2a3", {"e2e4", "g1f3"}, 3},
        {"go searchmoves", {}, -1},
        {"go searchmoves e2e5 e1g1", {}, -1},
        {"go depth 2", {}, 2},
    };
    for (const auto &c : cases) {
        std::string copy = c.line;
        move_list only;
        only.size = 99;
        const limits_request r = go_read_words(copy.data(), &start.b, &only);
        EXPECT_EQ(r.depth, c.depth) << c.line;
        std::vector<std::string> texts;
        for (int i = 0; i < only.size; i++) texts.push_back(move_text(only.move[i]));
        EXPECT_EQ(texts, c.moves) << c.line;
    }
}

} // namespace
