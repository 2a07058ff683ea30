// Piece activity and piece patterns: mobility and its filters, attacks, knight
// outposts, rook files and the seventh rank, the enemy half, the weight, and the
// trapped and blocked piece patterns.
#include <gtest/gtest.h>

#include "eval/pieces.h"
#include "eval_terms_setup.h"

namespace {

struct pieces_case {
    const char *fen;
    int32_t opening, endgame;
    const char *what;
};

using PiecesTest = eval_terms_test;

int32_t pieces_opening(eval_fixture &f, int32_t *endgame) {
    int32_t op = 0;
    *endgame = 0;
    eval_pieces(&f.b, &f.me, &f.pe, &op, endgame);
    return op;
}

TEST_F(PiecesTest, SmallPositions) {
    const pieces_case cases[] = {
        {"7k/p6p/8/8/3N4/4P3/8/K7 w - - 0 1", 24, 16, "knight outpost, one defender: 10 x (2 + 6) / 10"},
        {"7k/p6p/8/8/3N4/2P1P3/8/K7 w - - 0 1", 28, 16, "two defenders: 15 x 8 / 10"},
        {"7k/p2p3p/8/8/3N4/4P3/8/K7 w - - 0 1", 17, 8, "targets hit by pawns leave mobility; 10 x 9 / 10"},
        {"7k/p6p/8/4p3/3N4/4P3/8/K7 w - - 0 1", -9, -9, "knight hit by a pawn: -25, no outpost"},
        {"6k1/8/5N2/8/8/8/8/K7 b - - 0 1", 48, 76,
         "knight attacks the king (30) and stands in the enemy half"},
        {"7k/8/8/8/8/8/1N6/B6K w - - 0 1", -25, -25, "bishop blocked by its own knight counts that square"},
        {"7k/8/8/8/8/8/1P6/B6K w - - 0 1", -30, -30, "bishop blocked by its own pawn does not"},
        {"7k/8/8/8/8/8/8/3R3K w - - 0 1", 22, 34, "rook on an open file"},
        {"7k/8/8/3P4/8/8/8/3R3K w - - 0 1", -6, -2, "rook behind its own pawn"},
        {"7k/8/8/3p4/8/8/8/3R3K w - - 0 1", 7, 14, "rook on a half-open file, attacking a pawn"},
        {"8/R7/7k/8/8/8/8/7K w - - 0 1", 28, 38, "rook on the seventh, nothing to attack there"},
        {"7k/R7/8/8/8/8/8/7K w - - 0 1", 48, 78, "rook on the seventh, enemy king on its back rank"},
        {"8/R6p/7k/8/8/8/8/7K w - - 0 1", 49, 80, "rook on the seventh, enemy pawn on its second rank"},
        {"3r3k/8/8/8/8/8/8/3Q3K w - - 0 1", -21, -29, "queen attacks count a third in the opening"},
        {"7k/8/8/8/8/8/PP6/QN5K w - - 0 1", -8, -21, "boxed-in queen: low-mobility endgame table"},
    };
    for (const pieces_case &c : cases) {
        eval_fixture f(c.fen);
        int32_t eg;
        const int32_t op = pieces_opening(f, &eg);
        EXPECT_EQ(op, c.opening) << c.what << ": " << c.fen;
        EXPECT_EQ(eg, c.endgame) << c.what << ": " << c.fen;
    }
}

TEST_F(PiecesTest, RookNearTheShelteredKing) {
    // The bonus for the enemy king's file needs the enemy's king-shelter flag.
    const struct {
        const char *fen;
        bool flag;
        int32_t opening, endgame;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/3R3K w - - 0 1", false, 22, 34},
        {"4k3/8/8/8/8/8/8/3R3K w - - 0 1", true, 32, 34}, // adjacent file: +10
        {"3k4/8/8/8/8/8/8/3R3K b - - 0 1", true, 72, 94}, // king's file: +20, and the attack on the king
        {"3k4/8/8/8/8/8/8/3R3K b - - 0 1", false, 52, 94},
        {"3k4/8/8/3P4/8/8/8/3R3K b - - 0 1", true, -6, -2}, // own pawn on the file: no bonus
    };
    for (const auto &c : cases) {
        eval_fixture f(c.fen);
        if (c.flag)
            f.me.side_flags[BLACK] |= SIDE_KING_SHELTER;
        else
            f.me.side_flags[BLACK] &= ~SIDE_KING_SHELTER;
        int32_t eg;
        EXPECT_EQ(pieces_opening(f, &eg), c.opening) << c.fen << " flag " << c.flag;
        EXPECT_EQ(eg, c.endgame) << c.fen << " flag " << c.flag;
    }
}

TEST_F(PiecesTest, MirrorGivesTheNegatedValues) {
    const char *fens[] = {
        "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
        "2r2rk1/pp1b1ppp/1qn1pn2/3p4/2PP4/1PN1PN2/P2B1PPP/R2Q1RK1 b - - 0 12",
        "7k/p6p/8/4p3/3N4/4P3/8/K7 w - - 0 1",
        "8/R6p/7k/8/8/8/8/7K w - - 0 1",
        "3r3k/8/8/8/8/8/8/3Q3K w - - 0 1",
        "r3k2r/1P4P1/8/2nNn3/2B1b3/8/1p4p1/R3K2R w KQkq - 0 1",
    };
    for (const char *fen : fens) {
        eval_fixture f(fen);
        eval_fixture m(mirror_fen(fen).c_str());
        int32_t eg, mirrored_eg;
        const int32_t op = pieces_opening(f, &eg);
        EXPECT_EQ(pieces_opening(m, &mirrored_eg), -op) << fen;
        EXPECT_EQ(mirrored_eg, -eg) << fen;
        int32_t pop = 0, peg = 0, mop = 0, meg = 0;
        eval_patterns(&f.b, &pop, &peg);
        eval_patterns(&m.b, &mop, &meg);
        EXPECT_EQ(mop, -pop) << fen;
        EXPECT_EQ(meg, -peg) << fen;
    }
}

TEST_F(PiecesTest, PieceActivityWeight) {
    const struct {
        const char *percent;
        int32_t opening, endgame;
    } cases[] = {
        {"0", 0, 0},
        {"50", -4, -10}, // -8 and -21 at weight 128; -10.5 truncates toward zero
        {"100", -8, -21},
        {"400", -32, -84},
    };
    for (const auto &c : cases) {
        eval_set_option("Piece Activity", c.percent);
        eval_fixture f("7k/8/8/8/8/8/PP6/QN5K w - - 0 1");
        int32_t eg;
        EXPECT_EQ(pieces_opening(f, &eg), c.opening) << c.percent << " %";
        EXPECT_EQ(eg, c.endgame) << c.percent << " %";
    }
    // The patterns are not weighted.
    eval_set_option("Piece Activity", "0");
    eval_fixture f("7k/B7/1p6/8/8/8/8/7K w - - 0 1");
    int32_t op = 0, eg = 0;
    eval_patterns(&f.b, &op, &eg);
    EXPECT_EQ(op, -100);
    EXPECT_EQ(eg, -100);
}

TEST_F(PiecesTest, Patterns) {
    const pieces_case cases[] = {
        {START_FEN, 0, 0, "start position"},
        {"7k/B7/1p6/8/8/8/8/7K w - - 0 1", -100, -100, "bishop a7 shut in by b6"},
        {"7k/B6B/1p4p1/8/8/8/8/K7 w - - 0 1", -200, -200, "two trapped bishops score twice"},
        {"7k/8/B7/1p6/8/8/8/7K w - - 0 1", -50, -50, "bishop a6 and pawn b5"},
        {"7k/8/8/8/8/1P6/b7/7K w - - 0 1", 100, 100, "black bishop a2 shut in by b3"},
        {"7k/8/8/8/8/1P6/B7/7K w - - 0 1", 0, 0, "own pawn does not trap"},
        {"7k/8/8/8/6P1/7b/8/K7 w - - 0 1", 50, 50, "black bishop h3 and pawn g4"},
        {"7k/8/8/8/8/3n4/3P4/2B4K w - - 0 1", -50, 0, "bishop c1 behind a blocked d2 pawn"},
        {"7k/8/8/8/8/8/3P4/2B4K w - - 0 1", 0, 0, "d3 empty: not blocked"},
        {"5b1k/4p3/4P3/8/8/8/8/7K w - - 0 1", 50, 0, "black bishop f8 behind a blocked e7 pawn"},
        {"7k/8/8/8/8/8/R7/RK6 w - - 0 1", -50, 0, "king b1 with rooks a1 and a2 scores once"},
        {"7k/8/8/8/8/8/8/6KR b - - 0 1", -50, 0, "king g1, rook h1"},
        {"7k/8/8/8/8/8/8/5KR1 w - - 0 1", -50, 0, "king f1, rook g1"},
        {"6kr/8/8/8/8/8/8/K7 w - - 0 1", 50, 0, "black king g8, rook h8"},
        {"6k1/8/8/8/8/8/8/4K2R w K - 0 1", 0, 0, "uncastled king on e1"},
    };
    for (const pieces_case &c : cases) {
        eval_fixture f(c.fen);
        int32_t op = 7, eg = -3; // the patterns add to what is there
        eval_patterns(&f.b, &op, &eg);
        EXPECT_EQ(op - 7, c.opening) << c.what << ": " << c.fen;
        EXPECT_EQ(eg + 3, c.endgame) << c.what << ": " << c.fen;
    }
}

} // namespace
