// The draw recogniser on positions with at most four men.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eval_setup.h"
#include "eval/material.h"
#include "search/draw.h"
#include "uci/option.h"

namespace {

// Gives every test here the same ready tables and one way to ask the recogniser for its verdict,
// so a test needs only a FEN and the expected answer.
class DrawTest : public ::testing::Test {
  protected:
    // Runs once before the first test of the suite, not before each test; drawn() hands the
    // recogniser test_cache(), so this set-up has to come first.
    static void SetUpTestSuite() { eval_tables_ready(); }

    // Builds a fresh board from the FEN on each call, so no position carries over to the next row,
    // and returns the recogniser's answer unchanged.
    static bool drawn(const std::string &fen) {
        test_board position(fen.c_str());
        return recognised_draw(&position.b, test_cache());
    }
};

// Many rows come in pairs that differ in one detail, such as the side to move or one king's
// square, to pin both sides of a rule's boundary. With the pawn on e7 and its king on e5, Black to
// move simply takes the pawn, while White to move can still support it by Kd6.
TEST_F(DrawTest, Positions) {
    struct row {
        const char *what;
        const char *fen;
        bool draw;
    };
    // False means only that the recogniser makes no claim, not that the position is won: two
    // knights against a bare king expect false, although they cannot force mate.
    const std::vector<row> rows = {
        {"bare kings", "8/8/4k3/8/8/8/8/4K3 w - - 0 1", true},
        {"a lone bishop", "8/8/4k3/8/8/8/8/2B1K3 w - - 0 1", true},
        {"a lone black knight", "8/8/4k3/8/1n6/8/8/4K3 w - - 0 1", true},
        {"a lone black bishop", "8/8/4k3/8/1b6/8/8/4K3 w - - 0 1", true},
        {"bishops on squares of one colour", "8/8/4k3/8/1b6/8/8/2B1K3 w - - 0 1", true},
        {"bishops on squares of both colours", "8/8/4k3/8/1b6/8/8/3BK3 w - - 0 1", false},
        {"a knight each: no candidate", "8/8/4k3/8/1n6/8/8/3NK3 w - - 0 1", false},
        {"two knights: no candidate", "8/8/4k3/8/8/8/8/1N2KN2 w - - 0 1", false},
        {"a rook", "8/8/4k3/8/8/8/8/R3K3 w - - 0 1", false},
        {"five men", "4k3/8/8/8/8/8/8/1N2KN1n w - - 0 1", false},

        // King and pawn: the defending king right in front of the pawn.
        {"e5 against e6, White to move", "8/8/4k3/4P3/8/8/8/4K3 w - - 0 1", true},
        {"e5 against e6, Black to move", "8/8/4k3/4P3/8/8/8/4K3 b - - 0 1", true},
        {"e7 against e8, supported, defender to move", "4k3/4P3/3K4/8/8/8/8/8 b - - 0 1", false},
        {"e7 against e8, supported, attacker to move", "4k3/4P3/3K4/8/8/8/8/8 w - - 0 1", true},
        {"e7 against e8, king behind, attacker to move", "4k3/4P3/8/4K3/8/8/8/8 w - - 0 1", false},
        {"e7 against e8, king behind, defender to move", "4k3/4P3/8/4K3/8/8/8/8 b - - 0 1", true},
        {"a7 against a8, supported, defender to move", "k7/P7/1K6/8/8/8/8/8 b - - 0 1", true},
        {"black pawn e4 against e3", "8/8/8/8/4p3/4K3/8/7k w - - 0 1", true},

        // Two squares in front.
        {"e4 against e6", "8/8/4k3/8/4P3/8/8/4K3 w - - 0 1", true},
        {"e6 against e8, king beside, attacker to move", "4k3/8/3KP3/8/8/8/8/8 w - - 0 1", false},
        {"e6 against e8, king beside, defender to move", "4k3/8/3KP3/8/8/8/8/8 b - - 0 1", true},
        {"e6 against e8, king behind, attacker to move", "4k3/8/4P3/4K3/8/8/8/8 w - - 0 1", true},

        // Attacking king beside or in front of the pawn.
        {"king beside, opposition held", "8/8/3k4/8/3KP3/8/8/8 w - - 0 1", true},
        {"king beside, opposition lost", "8/8/3k4/8/3KP3/8/8/8 b - - 0 1", false},
        {"king in front on an adjacent file, pawn on rank 4", "8/3k4/8/3K4/4P3/8/8/8 w - - 0 1", true},
        {"king in front on an adjacent file, pawn on rank 5", "3k4/8/3K4/4P3/8/8/8/8 w - - 0 1", false},
        {"files e to h are mirrored", "8/5k2/8/5K2/4P3/8/8/8 w - - 0 1", true},

        // Rook pawns.
        {"a-pawn, defender cut off on the c-file above it", "8/8/2k5/8/P7/K7/8/8 w - - 0 1", true},
        {"a2-pawn counts as a3: c3 is not above", "8/8/8/8/8/2k5/P7/K7 w - - 0 1", false},
        {"a2-pawn counts as a3: c4 is above", "8/8/8/8/2k5/8/P7/K7 w - - 0 1", true},
        {"a-pawn, defender next to the corner", "1k6/8/8/P7/8/8/8/4K3 w - - 0 1", true},
        {"a-pawn, defender two files from the corner", "2k5/8/8/P7/8/8/8/4K3 w - - 0 1", false},
        {"h-pawn far from the corner", "8/8/8/4k3/8/6K1/7P/8 w - - 0 1", false},

        // Bishop and rook pawn.
        {"h-pawn, light bishop, king on h8", "7k/8/8/7P/8/8/8/4KB2 w - - 0 1", true},
        {"h-pawn, light bishop, king on g8", "6k1/8/8/7P/8/8/8/4KB2 w - - 0 1", true},
        {"h-pawn, light bishop, king on g7", "8/6k1/8/7P/8/8/8/4KB2 w - - 0 1", true},
        {"h-pawn, light bishop, king on h7", "8/7k/8/7P/8/8/8/4KB2 w - - 0 1", true},
        {"h-pawn, light bishop, king on f8", "5k2/8/8/7P/8/8/8/4KB2 w - - 0 1", false},
        {"h-pawn, dark bishop", "7k/8/8/7P/8/8/8/2B1K3 w - - 0 1", false},
        {"black a-pawn, light bishop, king on a1", "4k3/8/8/3b4/p7/8/8/K7 w - - 0 1", true},
        {"black a-pawn, dark bishop, king on a1", "4k3/8/3b4/8/p7/8/8/K7 w - - 0 1", false},
        {"bishop and knight pawn", "7k/8/8/6P1/8/8/8/4KB2 w - - 0 1", false},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the message
    // names the row that failed.
    for (const row &r : rows) EXPECT_EQ(drawn(r.fen), r.draw) << r.what << ": " << r.fen;
}

// A lone knight must be a draw wherever it stands, so the FENs are generated for the 62 squares
// the kings leave free.
TEST_F(DrawTest, KnightOnAnySquare) {
    for (int rank = 0; rank < 8; ++rank) {
        for (int file = 0; file < 8; ++file) {
            // Placing the knight here would overwrite a king and leave an invalid position.
            if ((rank == 0 && file == 0) || (rank == 7 && file == 7)) continue;
            // Kings on a1 and h8; Black to move, so a check by the knight is legal.
            std::string rows[8];
            // Index 0 is rank 1 and character 0 is the a-file. The strings need their eight
            // characters first, because assigning by index does not lengthen them.
            for (int r = 0; r < 8; ++r) rows[r] = "........";
            rows[0][0] = 'K';
            rows[7][7] = 'k';
            rows[rank][file] = 'N';
            std::string fen;
            // FEN lists rank 8 first, so the ranks are read downwards. A knight on d4 (rank 3,
            // file 3) gives "7k/8/8/8/3N4/8/8/K7".
            for (int r = 7; r >= 0; --r) {
                int empty = 0;
                for (char c : rows[r]) {
                    if (c == '.') {
                        ++empty;
                        continue;
                    }
                    // The run of empty squares is written before the piece that ends it; the test
                    // for zero keeps a "0" out when the piece stands on the a-file or right after
                    // another.
                    if (empty) fen += std::to_string(empty);
                    empty = 0;
                    fen += c;
                }
                // Writes the run that reaches the h-file: the 4 in "3N4", or the 8 of an empty
                // rank.
                if (empty) fen += std::to_string(empty);
                if (r) fen += '/';
            }
            fen += " b - - 0 1";
            EXPECT_TRUE(drawn(fen)) << fen;
        }
    }
}

} // namespace
