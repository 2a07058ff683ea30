// The command handler's busy states: what a pending bestmove or a running search lets through.
#include <gtest/gtest.h>

#include <string>

#include "search/tablebase.h"
#include "board_setup.h"
#include "uci/command.h"
#include "uci/option.h"
#include "uci/position.h"

namespace {

// Feeds single command lines to command_execute with the flags of the shared command_state set by
// hand, then compares the captured standard output and the flags afterwards. One test walks a
// table of lines for the pending, running and idle states, the other checks the reply to uci while
// a search counts as running. Both restore the option defaults first and clear the flags they
// raised at the end, since command_state outlives a single test.
struct CommandCase {
    const char *line;
    bool running, pending, hold; // state before the line
    const char *output;          // exact standard output
    // The one flag a row may expect to change; the running and pending flags must come out as they
    // went in.
    bool hold_after;
};

std::string execute(const char *line) {
    std::string copy = line;
    ::testing::internal::CaptureStdout();
    command_execute(test_engine(), copy.data());
    return ::testing::internal::GetCapturedStdout();
}

TEST(CommandTest, BusyStates) {
    const CommandCase cases[] = {
        // A pending bestmove: isready is answered without the initialisation, the rest is ignored.
        {"isready", false, true, false, "readyok\n", false},
        {"go depth 3", false, true, false, "", false},
        {"position startpos moves e2e4", false, true, false, "", false},
        {"setoption name Hash value 5", false, true, false, "", false},
        {"ucinewgame", false, true, false, "", false},
        // A running search: stop and ponderhit release the held bestmove.
        {"stop", true, false, true, "", false},
        {"ponderhit", true, false, true, "", false},
        {"isready", true, false, true, "readyok\n", true},
        {"go infinite", true, false, true, "", true},
        {"setoption name Hash value 5", true, false, true, "", true},
        {"debug on", true, false, true, "", true},
        {"stop \t", true, false, true, "", false}, // blanks and tabs that end a line are ignored
        // Idle: stop and ponderhit have nothing to act on.
        {"stop", false, false, false, "", false},
        {"ponderhit", false, false, false, "", false},
    };
    option_defaults(test_engine().options);
    for (const CommandCase &c : cases) {
        test_engine().command.init_done = false;
        test_engine().command.search_running = c.running;
        test_engine().command.bestmove_pending = c.pending;
        test_engine().command.hold_bestmove = c.hold;
        EXPECT_EQ(execute(c.line), c.output) << c.line;
        EXPECT_EQ(test_engine().command.hold_bestmove, c.hold_after) << c.line;
        EXPECT_EQ(test_engine().command.search_running, c.running) << c.line;
        EXPECT_EQ(test_engine().command.bestmove_pending, c.pending) << c.line;
        EXPECT_FALSE(test_engine().command.init_done) << c.line;
        EXPECT_STREQ(option_text(test_engine().options, OPT_HASH), "64") << c.line;
    }
    test_engine().command.search_running = test_engine().command.bestmove_pending =
        test_engine().command.hold_bestmove = false;
}

// A command is recognised by its first characters: a line with blanks before the command word is
// no command, whatever follows; blanks after the word are the position command's own concern.
TEST(CommandTest, BlanksBeforeTheCommandWord) {
    option_defaults(test_engine().options);
    EXPECT_EQ(execute("   setoption name Hash value 5"), "");
    EXPECT_STREQ(option_text(test_engine().options, OPT_HASH), "64");
    EXPECT_EQ(execute("position  startpos  moves  e2e4"), "");
    char fen[FEN_BUFFER_MIN];
    board_write_fen(&test_engine().position, fen, sizeof fen);
    EXPECT_STREQ(fen, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(execute(" position startpos"), "");
    board_write_fen(&test_engine().position, fen, sizeof fen);
    EXPECT_STREQ(fen, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(execute(" isready"), "");
    EXPECT_EQ(execute("  uci"), "");
    EXPECT_EQ(execute("isready \t"), "readyok\n"); // blanks and tabs after it are ignored
}

TEST(CommandTest, UciIsAnsweredDuringASearch) {
    option_defaults(test_engine().options);
    test_engine().command.search_running = true;
    std::string out = execute("uci");
    test_engine().command.search_running = false;
    EXPECT_EQ(out.rfind("id name Vexa 4.01\nid author the Vexa developers\noption name Hash ", 0), 0u);
    // The endgame-table rows come last, listed only by a build with the tables.
    const std::string tables = TABLEBASE_BUILT
                                   ? "option name SyzygyPath type string default \n"
                                     "option name SyzygyProbeDepth type spin default 1 min 1 max 100\n"
                                     "option name Syzygy50MoveRule type check default true\n"
                                     "option name SyzygyProbeLimit type spin default 7 min 0 max 7\n"
                                   : "";
    EXPECT_TRUE(out.ends_with("\noption name Number of Threads type spin default 1 min 1 max 64\n"
                              "option name Threads type spin default 1 min 1 max 64\n"
                              "option name Move Overhead type spin default 1000 min 0 max 5000\n"
                              "option name Clear Hash type button\n"
                              "option name UCI_Chess960 type check default false\n"
                              "option name UCI_LimitStrength type check default false\n"
                              "option name UCI_Elo type spin default 1000 min 1000 max 2150\n"
                              "option name UCI_ShowWDL type check default false\n" +
                              tables + "uciok\n"));
}

} // namespace
