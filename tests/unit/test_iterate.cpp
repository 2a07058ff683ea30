// Mate scores, the variation lines of the root search and the closing bestmove line, driven
// through the records they read. Timing words vary from run to run and are cut out before comparing.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "search/iterate.h"
#include "search/report.h"
#include "search/pool.h"
#include "search/thread.h"
#include "search_setup.h"
#include "uci/go.h"

namespace {

TEST(IterateTest, MateMoves) {
    struct Case {
        int value;
        bool mate;
        int moves;
    };
    const Case cases[] = {
        {30000 - 1, true, 1},   {30000 - 2, true, 1},  {30000 - 3, true, 2},   {30000, true, 0},
        {29745, true, 128},     {29744, false, 0},     {-29744, false, 0},     {0, false, 0},
        {-30000 + 2, true, -1}, {-30000 + 1, true, 0}, {-30000 + 4, true, -2}, {-30000, true, 0},
        {-29745, true, -127},   {3000, false, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(score_is_mate(c.value), c.mate) << c.value;
        EXPECT_EQ(score_mate_moves(c.value), c.moves) << c.value;
    }
}

std::vector<std::string> captured_lines(void (*action)()) {
    testing::internal::CaptureStdout();
    action();
    std::string out = testing::internal::GetCapturedStdout();
    std::vector<std::string> lines;
    static const std::regex timing(" time [0-9]+");
    for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(std::regex_replace(out.substr(start, end - start), timing, ""));
    return lines;
}

void set_line(best_line &line, const board &b, int value, int bound, int depth,
              std::vector<const char *> moves) {
    line.move = moves.empty() ? MOVE_NONE : text_move(&b, moves[0]);
    line.value = value;
    line.bound = bound;
    line.depth = depth;
    size_t i = 0;
    for (; i < moves.size(); i++) line.pv[i] = text_move(&b, moves[i]);
    line.pv[i] = MOVE_NONE;
}

struct ReportTest : testing::Test {
    gen_board start;
    void SetUp() override {
        search_tables_ready();
        pv_report_clear(test_engine().pool.input);
        root_state &root = test_thread().root;
        root.last_value = 0;
        root.bad = false;
        root.easy = true;
        root.time_up = true;
    }
    void TearDown() override {
        if (threads_count(test_engine().pool) != 1) threads_resize(test_engine().pool, 1);
        test_engine().pool.input.last_pv_index = test_engine().pool.input.last_shown_index = 0;
        test_thread().pv_index = 0;
    }
};

TEST_F(ReportTest, VariationsAreShownSortedWithTheBoundOfTheNewLine) {
    test_engine().pool.input.last_pv_index = test_engine().pool.input.last_shown_index = 2;
    test_thread().seldepth = 7;
    test_thread().nodes = 40;
    // At depth 1 nothing shows until the last variation is known.
    test_thread().pv_index = 0;
    set_line(test_thread().best[0], start.b, 30, 3, 1, {"e2e4", "e7e5"});
    EXPECT_TRUE(captured_lines([] { report_pv(test_thread()); }).empty());
    test_thread().pv_index = 1;
    set_line(test_thread().best[1], start.b, 10, 3, 1, {"d2d4"});
    EXPECT_TRUE(captured_lines([] { report_pv(test_thread()); }).empty());
    // The third line beats the second: it is slotted in before it.
    test_thread().pv_index = 2;
    set_line(test_thread().best[2], start.b, 20, 3, 1, {"g1f3"});
    EXPECT_EQ(captured_lines([] { report_pv(test_thread()); }),
              (std::vector<std::string>{"info multipv 1 depth 1 seldepth 7 score cp 30 nodes 40 pv e2e4 e7e5",
                                        "info multipv 2 depth 1 seldepth 7 score cp 20 nodes 40 pv g1f3",
                                        "info multipv 3 depth 1 seldepth 7 score cp 10 nodes 40 pv d2d4"}));
    EXPECT_TRUE(test_thread().root.easy); // depth 1 leaves the stability flags alone

    // Deeper lines show at once; the new line's bound word goes on every line shown, and a mate
    // score is shown in moves.
    test_thread().pv_index = 0;
    set_line(test_thread().best[0], start.b, 29997, 2, 2, {"e2e4"});
    EXPECT_EQ(captured_lines([] { report_pv(test_thread()); }),
              (std::vector<std::string>{
                  "info multipv 1 depth 2 seldepth 7 score mate 2 lowerbound nodes 40 pv e2e4",
                  "info multipv 2 depth 1 seldepth 7 score cp 20 lowerbound nodes 40 pv g1f3",
                  "info multipv 3 depth 1 seldepth 7 score cp 10 lowerbound nodes 40 pv d2d4"}));
    EXPECT_FALSE(test_thread().root.bad);

    // A line is slotted in only before a line it beats, not before an equal one. A drop of 50
    // from the last iteration's value marks the iteration bad and withdraws an easy move or a
    // stop decision.
    test_thread().root.last_value = 70;
    test_thread().pv_index = 2;
    set_line(test_thread().best[2], start.b, 20, 1, 2, {"c2c4"});
    EXPECT_EQ(captured_lines([] { report_pv(test_thread()); }),
              (std::vector<std::string>{
                  "info multipv 1 depth 2 seldepth 7 score mate 2 upperbound nodes 40 pv e2e4",
                  "info multipv 2 depth 1 seldepth 7 score cp 20 upperbound nodes 40 pv g1f3",
                  "info multipv 3 depth 2 seldepth 7 score cp 20 upperbound nodes 40 pv c2c4"}));
    EXPECT_TRUE(test_thread().root.bad);
    EXPECT_FALSE(test_thread().root.easy);
    EXPECT_FALSE(test_thread().root.time_up);
}

TEST_F(ReportTest, BestMoveComesFromTheDeepestThreadAndPondersOnlyOnARealMove) {
    threads_resize(test_engine().pool, 3); // the threads' counters and first lines cleared
    ASSERT_EQ(threads_count(test_engine().pool), 3);
    struct Case {
        int depths[3];
        int values[3];
        const char *expected;
    };
    // Thread 0 plays e2e4, thread 1 d2d4, thread 2 g1f3.
    const Case cases[] = {
        {{5, 6, 6}, {10, -50, -50}, "bestmove d2d4 ponder d7d5"}, // deeper wins; ties keep the lower
        {{6, 6, 6}, {10, 10, 11}, "bestmove g1f3"},               // equal depth: the greater value
        {{6, 5, 6}, {10, 90, 10}, "bestmove e2e4 ponder e7e5"},   // all equal: thread 0
    };
    for (const Case &c : cases) {
        set_line(test_engine().pool.threads[0].best[0], start.b, c.values[0], 3, c.depths[0],
                 {"e2e4", "e7e5"});
        set_line(test_engine().pool.threads[1].best[0], start.b, c.values[1], 3, c.depths[1],
                 {"d2d4", "d7d5"});
        set_line(test_engine().pool.threads[2].best[0], start.b, c.values[2], 3, c.depths[2], {"g1f3"});
        EXPECT_EQ(captured_lines([] { report_best_move(test_engine()); }).back(), c.expected);
    }
    // A line whose second move is the null move, or that does not start with the best move,
    // gives no ponder move; no move at all is written as a1a1.
    threads_resize(test_engine().pool, 1);
    set_line(test_thread().best[0], start.b, 0, 3, 3, {"e2e4", "e7e5"});
    test_thread().best[0].pv[1] = MOVE_NULL;
    EXPECT_EQ(captured_lines([] { report_best_move(test_engine()); }).back(), "bestmove e2e4");
    set_line(test_thread().best[0], start.b, 0, 3, 3, {"d2d4", "e7e5"});
    test_thread().best[0].move = text_move(&start.b, "e2e4");
    EXPECT_EQ(captured_lines([] { report_best_move(test_engine()); }).back(), "bestmove e2e4");
    set_line(test_thread().best[0], start.b, 0, 0, 0, {});
    EXPECT_EQ(captured_lines([] { report_best_move(test_engine()); }).back(), "bestmove a1a1");
}

TEST_F(ReportTest, TheLastSetShownBeginsWithTheLinePlayed) {
    // Thread 0 shows e2e4 30, d2d4 20, g1f3 10 at depth 5 (the first `shown` of them). Either
    // thread 1 went to depth 6 and plays its line, or thread 0 plays a first variation at depth 5
    // that a later one outscored.
    struct Case {
        const char *what;
        int shown;
        int threads;
        int player; // the thread whose line is played
        std::vector<const char *> played;
        std::vector<std::string> expected;
    };
    const std::string e2e4 = "depth 5 seldepth 7 score cp 30 nodes 40 pv e2e4 e7e5";
    const std::string d2d4 = "depth 5 seldepth 7 score cp 20 nodes 40 pv d2d4";
    const std::string g1f3 = "depth 5 seldepth 7 score cp 10 nodes 40 pv g1f3";
    const std::string deeper = "info multipv 1 depth 6 seldepth 9 score cp 25 nodes 100 pv ";
    const Case cases[] = {
        {"the deeper line of the first move shown replaces it alone",
         3,
         3,
         1,
         {"e2e4", "c7c5"},
         {deeper + "e2e4 c7c5"}},
        {"the second move shown comes first, the others follow renumbered",
         3,
         3,
         1,
         {"d2d4", "d7d5"},
         {deeper + "d2d4 d7d5", "info multipv 2 " + e2e4, "info multipv 3 " + g1f3}},
        {"a move not shown pushes the last line out",
         3,
         3,
         1,
         {"c2c4", "e7e5"},
         {deeper + "c2c4 e7e5", "info multipv 2 " + e2e4, "info multipv 3 " + d2d4}},
        {"one line shown", 1, 3, 1, {"d2d4", "d7d5"}, {deeper + "d2d4 d7d5"}},
        {"thread 0 plays the move shown second",
         3,
         3,
         0,
         {"d2d4", "d7d5"},
         {"info multipv 1 depth 5 seldepth 7 score cp 20 nodes 100 pv d2d4 d7d5", "info multipv 2 " + e2e4,
          "info multipv 3 " + g1f3}},
        {"one thread: the lines stay as the search left them", 3, 1, 0, {"d2d4", "d7d5"}, {}},
    };
    const std::vector<std::vector<const char *>> variations = {{"e2e4", "e7e5"}, {"d2d4"}, {"g1f3"}};
    for (const Case &c : cases) {
        threads_resize(test_engine().pool, c.threads); // every thread's counters and first line cleared
        ASSERT_EQ(threads_count(test_engine().pool), c.threads);
        test_engine().pool.input.thread_count = c.threads;
        pv_report_clear(test_engine().pool.input);
        test_engine().pool.input.last_pv_index = test_engine().pool.input.last_shown_index = c.shown - 1;
        search_thread &t0 = test_thread();
        t0.seldepth = 7;
        t0.nodes = 40;
        for (int k = 0; k < c.shown; k++) {
            t0.pv_index = k;
            set_line(t0.best[k], start.b, 30 - 10 * k, 3, 5, variations[k]);
            captured_lines([] { report_pv(test_thread()); });
        }
        if (c.threads > 1) {
            test_engine().pool.threads[1].seldepth = 9;
            test_engine().pool.threads[1].nodes = 60;
        }
        if (c.player == 1)
            set_line(test_engine().pool.threads[1].best[0], start.b, 25, 3, 6, c.played);
        else
            set_line(t0.best[0], start.b, 20, 3, 5, c.played);
        const std::vector<std::string> out = captured_lines([] { report_best_move(test_engine()); });
        std::vector<std::string> lines;
        for (const std::string &line : out)
            if (line.rfind("info multipv", 0) == 0) lines.push_back(line);
        EXPECT_EQ(lines, c.expected) << c.what;
        EXPECT_EQ(out.back().substr(0, 13), std::string("bestmove ") + c.played[0]) << c.what;
    }
}

TEST_F(ReportTest, EverySetShownNamesEachMoveOnce) {
    // The shown lines e2e4, d2d4, g1f3 of depth 5; at depth 6 variation 1 is reported twice, as
    // d2d4 and then g1f3: its second line replaces its first, and the kept g1f3 of depth 5 gives
    // way to the kept d2d4.
    struct report {
        int k;
        int value;
        int depth;
        const char *move;
        std::vector<std::string> shown; // the first moves of the set printed, with their depths
    };
    const report reports[] = {{0, 30, 5, "e2e4", {"e2e4 5", "d2d4 4", "g1f3 4"}},
                              {1, 20, 5, "d2d4", {"e2e4 5", "d2d4 5", "g1f3 4"}},
                              {2, 10, 5, "g1f3", {"e2e4 5", "d2d4 5", "g1f3 5"}},
                              {0, 30, 6, "e2e4", {"e2e4 6", "d2d4 5", "g1f3 5"}},
                              {1, 50, 6, "d2d4", {"d2d4 6", "e2e4 6", "g1f3 5"}},
                              {1, 60, 6, "g1f3", {"g1f3 6", "e2e4 6", "d2d4 5"}}};
    struct Case {
        const char *what;
        int threads;
        int played_depth; // thread 1's line of g1f3; 0: thread 0 plays
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"thread 0 plays its first variation, shown second",
         2,
         0,
         {"info multipv 1 depth 6 seldepth 7 score cp 30 nodes 40 pv e2e4",
          "info multipv 2 depth 6 seldepth 7 score cp 60 nodes 40 pv g1f3",
          "info multipv 3 depth 5 seldepth 7 score cp 20 nodes 40 pv d2d4"}},
        {"another thread plays the move shown first: its deeper line alone",
         2,
         7,
         {"info multipv 1 depth 7 seldepth 0 score cp 70 nodes 40 pv g1f3"}},
        {"one thread: the lines stay as the search left them", 1, 0, {}},
    };
    static const std::regex shown_line("^info multipv [0-9]+ depth ([0-9]+) .* pv ([a-h1-8]+).*$");
    for (const Case &c : cases) {
        threads_resize(test_engine().pool, c.threads);
        ASSERT_EQ(threads_count(test_engine().pool), c.threads);
        test_engine().pool.input.thread_count = c.threads;
        pv_report_clear(test_engine().pool.input);
        test_engine().pool.input.last_pv_index = test_engine().pool.input.last_shown_index = 2;
        search_thread &t0 = test_thread();
        t0.seldepth = 7;
        t0.nodes = 40;
        // Depth 4 as the iteration before.
        for (int k = 0; k < 3; k++) {
            t0.pv_index = k;
            set_line(t0.best[k], start.b, 30 - 10 * k, 3, 4, {reports[k].move});
            captured_lines([] { report_pv(test_thread()); });
        }
        for (const report &r : reports) {
            t0.pv_index = r.k;
            set_line(t0.best[r.k], start.b, r.value, 3, r.depth, {r.move});
            std::vector<std::string> shown;
            for (const std::string &line : captured_lines([] { report_pv(test_thread()); })) {
                std::smatch m;
                if (std::regex_match(line, m, shown_line)) shown.push_back(m[2].str() + " " + m[1].str());
            }
            EXPECT_EQ(shown, r.shown) << c.what << ": " << r.move << " at depth " << r.depth;
        }
        if (c.played_depth > 0)
            set_line(test_engine().pool.threads[1].best[0], start.b, 70, 3, c.played_depth, {"g1f3"});
        std::vector<std::string> lines;
        for (const std::string &line : captured_lines([] { report_best_move(test_engine()); }))
            if (line.rfind("info multipv", 0) == 0) lines.push_back(line);
        EXPECT_EQ(lines, c.expected) << c.what;
    }
}

} // namespace
