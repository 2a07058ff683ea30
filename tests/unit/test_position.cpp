// The position command: set-up, move lists with legal, illegal, malformed and
// truncated moves, and games of any length.
#include <gtest/gtest.h>

#include <random>

#include "movegen_support.h"
#include "uci/position.h"

namespace {

std::string fen_of(const board *b) {
    char text[128];
    board_write_fen(b, text, sizeof text);
    return text;
}

// Runs a position line and answers the FEN of the current board.
std::string after(const std::string &line) {
    movegen_tables_ready();
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    handle_position(test_engine(), text.data());
    return fen_of(&test_engine().position);
}

std::string played(const char *fen, const char *moves) {
    gen_board g(fen);
    play_text(&g.b, moves);
    return fen_of(&g.b);
}

} // namespace

TEST(Position, Lines) {
    const char *kiwi = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    struct row {
        std::string line;
        std::string fen;
    };
    const row rows[] = {
        {"position startpos", START_FEN},
        {"position anything at all", START_FEN},
        {"position startpos moves e2e4 e7e5", played(START_FEN, "e2e4 e7e5")},
        {"position startpos moves e2e4    e7e5", played(START_FEN, "e2e4 e7e5")},
        {"position startpos moves e2e4 e7e5 ", played(START_FEN, "e2e4 e7e5")},
        {std::string("position fen ") + kiwi, kiwi},
        {std::string("position fen ") + kiwi + " moves e1g1 e8c8", played(kiwi, "e1g1 e8c8")},
        {"position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8q", "Q7/7k/8/8/8/8/8/K7 b - - 0 1"},
        {"position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8n h7g6", "N7/8/6k1/8/8/8/8/K7 w - - 1 1"},
        // Runs of blanks between the fields, and four fields with the clocks left out.
        {"position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R  w   KQkq  -  0    1", kiwi},
        {"position fen 8/P6k/8/8/8/8/8/K7 w -  -   7   1 moves a1b1", "8/P6k/8/8/8/8/8/1K6 b - - 8 1"},
        {"position fen 8/P6k/8/8/8/8/8/K7 w - -  moves a1b1", "8/P6k/8/8/8/8/8/1K6 b - - 1 1"},
        {"position fen 8/P6k/8/8/8/8/8/K7 w - -", "8/P6k/8/8/8/8/8/K7 w - - 0 1"},
        // Runs of blanks around the words: those before the FEN and before the first move separate
        // them from "fen" and "moves", as the blanks between fields and moves do.
        {std::string("position fen  ") + kiwi, kiwi},
        {std::string("position  fen   ") + kiwi + "   moves  e1g1   e8c8  ", played(kiwi, "e1g1 e8c8")},
        {"position fen    8/P6k/8/8/8/8/8/K7  w  -  -   moves   a1b1 ", "8/P6k/8/8/8/8/8/1K6 b - - 1 1"},
        {"position  startpos  moves  e2e4  e7e5", played(START_FEN, "e2e4 e7e5")},
        {"position startpos moves   e2e4", played(START_FEN, "e2e4")},
        {"position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6", played(START_FEN, "e2e4 a7a6 e4e5 d7d5 e5d6")},
        // A word that is not a legal move ends the list: the moves after it are not played.
        {"position startpos moves e2e5 e7e5", START_FEN},
        {"position startpos moves e7e5", START_FEN},
        {"position startpos moves e2e4 e7e5 g1g3 b8c6", played(START_FEN, "e2e4 e7e5")},
        {"position startpos moves e2e4 e7e5x d2d4", played(START_FEN, "e2e4")},
        {"position startpos moves e2e4 0000 e7e5", played(START_FEN, "e2e4")},
        {"position startpos moves e2e4 e7E5", played(START_FEN, "e2e4")},
        {"position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8 h7g6", "8/P6k/8/8/8/8/8/K7 w - - 0 1"},
        {"position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8k", "8/P6k/8/8/8/8/8/K7 w - - 0 1"},
        {"position fen r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1 moves e1g1", "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1"},
        // A last word of fewer than four characters ends the text.
        {"position startpos moves e2e4 e7e", played(START_FEN, "e2e4")},
        {"position startpos moves e2e4 e", played(START_FEN, "e2e4")},
        {"position startpos moves ", START_FEN},
        {"position startpos moves", START_FEN},
    };
    for (const row &r : rows) EXPECT_EQ(after(r.line), r.fen) << r.line;
}

TEST(Position, ReplacesTheBoardEachTime) {
    after("position startpos moves e2e4");
    EXPECT_EQ(after("position startpos moves d2d4"), played(START_FEN, "d2d4"));
    EXPECT_EQ(test_engine().position.history_len, 1);
}

TEST(PositionDeathTest, BadFenEndsTheProgram) {
    EXPECT_EXIT(after("position fen xyz"), ::testing::ExitedWithCode(1),
                "board_from_fen\\(\\): bad FEN \\(pos=0\\)");
    // Nothing between "fen " and "moves ": an empty FEN text.
    EXPECT_EXIT(after("position fen moves e2e4"), ::testing::ExitedWithCode(1), "bad FEN \\(pos=0\\)");
    // Blanks alone are an empty FEN too; after blanks, positions count from the FEN's first character.
    EXPECT_EXIT(after("position fen    "), ::testing::ExitedWithCode(1), "bad FEN \\(pos=0\\)");
    EXPECT_EXIT(after("position fen    moves e2e4"), ::testing::ExitedWithCode(1), "bad FEN \\(pos=0\\)");
    EXPECT_EXIT(after("position fen   8/8/8/8/8/8/8/8 x"), ::testing::ExitedWithCode(1),
                "bad FEN \\(pos=16\\)");
}

// Ten thousand plies of knight moves: longer than the key history.
TEST(Position, TenThousandPlies) {
    std::string line = "position startpos moves";
    for (int i = 0; i < 2500; i++) line += " g1f3 g8f6 f3g1 f6g8";
    EXPECT_EQ(after(line), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 10000 1");
    gen_board start;
    EXPECT_EQ(test_engine().position.position_key, start.b.position_key);
    EXPECT_EQ(test_engine().position.history_len, 10000);
}

// A random game of several thousand plies reaches the same board as playing it directly.
TEST(Position, LongRandomGame) {
    gen_board g;
    std::mt19937 rng(7);
    std::string line = "position startpos moves";
    for (int ply = 0; ply < 6000; ply++) {
        move_list legal;
        collect_legal_moves(&legal, &g.b);
        if (legal.size == 0) break;
        // A random move that does not end the game, so that the game goes on.
        int first = std::uniform_int_distribution<int>(0, legal.size - 1)(rng), i = 0;
        for (; i < legal.size; i++) {
            move m = legal.move[(first + i) % legal.size];
            undo_info undo;
            board_play_move(&g.b, m, &undo);
            move_list replies;
            collect_legal_moves(&replies, &g.b);
            if (replies.size) {
                line += ' ' + move_text(m);
                break;
            }
            board_take_back(&g.b, m, &undo);
        }
        if (i == legal.size) break;
    }
    EXPECT_EQ(after(line), fen_of(&g.b));
    EXPECT_EQ(test_engine().position.position_key, g.b.position_key);
    EXPECT_EQ(test_engine().position.history_len, g.b.history_len);
    EXPECT_EQ(test_engine().position.history_len, 6000);
}
