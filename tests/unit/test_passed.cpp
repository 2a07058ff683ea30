// Passed pawns and endgame scaling: the bonuses, the rule of the square and
// the escort, the base value's free-path test, the side tests and the
// endgame tests of the scale recogniser, and the normalised men list.
#include <gtest/gtest.h>

#include "eval/passed.h"
#include "eval_terms_setup.h"

namespace {

using PassedTest = eval_terms_test;

TEST_F(PassedTest, Sums) {
    const struct {
        const char *fen;
        int32_t white_opening, white_endgame;
        const char *what;
    } cases[] = {
        {"4k3/8/8/4P3/4K3/8/8/n7 w - - 0 1", 28, 83, "e5 with a free, safe path: 28 and 20 + 63"},
        {"4k3/8/8/4P3/4K3/4P3/8/n7 w - - 0 1", 28, 83, "only the front pawn of a file counts"},
        {"8/8/8/4P3/k3K3/8/8/8 w - - 0 1", 28, 318, "enemy king outside the square: base 920"},
        {"8/8/8/4P3/k3K3/8/8/8 b - - 0 1", 28, 95, "the same with the enemy to move: caught"},
        {"4k3/8/8/8/8/8/P7/4K2n w - - 0 1", 10, 20, "a pawn on its second rank: no rank bonus"},
        {"4k3/8/8/8/8/8/8/4K2n w - - 0 1", 0, 0, "no pawns"},
    };
    for (const auto &c : cases) {
        eval_fixture f(c.fen);
        // Starting at -1 shows that the function writes both sides itself, even when the sum is 0
        // as in the case without pawns.
        int32_t op[2] = {-1, -1}, eg[2] = {-1, -1};
        eval_passed_pawns(&f.b, &f.pe, op, eg);
        EXPECT_EQ(op[WHITE], c.white_opening) << c.what << ": " << c.fen;
        EXPECT_EQ(eg[WHITE], c.white_endgame) << c.what << ": " << c.fen;
        EXPECT_EQ(op[BLACK], 0) << c.fen;
        EXPECT_EQ(eg[BLACK], 0) << c.fen;
        // The mirrored position gives Black the same sums.
        eval_fixture m(mirror_fen(c.fen).c_str());
        int32_t mop[2], meg[2];
        eval_passed_pawns(&m.b, &m.pe, mop, meg);
        // Mirroring swaps the colours and the side to move, so Black must now get White's numbers:
        // the 10 and 20 of the pawn on a2 go to a pawn on a7.
        EXPECT_EQ(mop[BLACK], c.white_opening) << "mirror of " << c.fen;
        EXPECT_EQ(meg[BLACK], c.white_endgame) << "mirror of " << c.fen;
        EXPECT_EQ(mop[WHITE], 0) << "mirror of " << c.fen;
    }
}

TEST_F(PassedTest, BaseValue) {
    // Three values occur: 120 when the path is blocked or the next step loses the pawn, 180 when
    // the path is free, 920 when the enemy king cannot stop the pawn. In the first row the pawn
    // needs 5 moves from a3 and the king on f6 is 5 steps from a8, in time. From g6 it is 6 steps
    // and too late, unless Black moves first.
    const struct {
        const char *fen;
        const char *pawn;
        int32_t base;
        const char *what;
    } cases[] = {
        {"8/8/5k2/8/8/8/P7/7K w - - 0 1", "a2", 180, "a2 runs from a3: 5 moves, king f6 at 5 catches it"},
        {"8/8/6k1/8/8/8/P7/7K w - - 0 1", "a2", 920, "king g6 at 6 does not"},
        {"8/8/6k1/8/8/8/P7/7K b - - 0 1", "a2", 180, "with the enemy to move it does"},
        {"8/1K6/P7/8/3k4/8/8/8 b - - 0 1", "a6", 920, "escorted by its king on b7"},
        {"8/K7/P7/8/3k4/8/8/8 b - - 0 1", "a6", 120, "own king in front on the rook file: blocked"},
        {"1K6/8/2k5/P7/8/8/8/8 w - - 0 1", "a5", 180, "king next to the queening square but not the pawn"},
        {"8/1K6/P7/8/3k4/8/8/7n b - - 0 1", "a6", 180, "the enemy has a piece: no escort, path free"},
        {"K7/8/P7/8/8/8/8/6k1 w - - 0 1", "a6", 180, "own king ahead on its file: no rule of the square"},
        {"3nk3/8/8/4P3/4K3/8/8/8 w - - 0 1", "e5", 120, "the push loses the pawn to the knight"},
        {"3nk3/8/8/3KP3/8/8/8/8 w - - 0 1", "e5", 180, "defended by its king: the knight will not take"},
        {"4k3/8/4n3/4P3/4K3/8/8/8 w - - 0 1", "e5", 120, "front square taken"},
    };
    for (const auto &c : cases) {
        eval_fixture f(c.fen);
        EXPECT_EQ(passed_pawn_base(&f.b, WHITE, square_named(c.pawn)), c.base) << c.what << ": " << c.fen;
        eval_fixture m(mirror_fen(c.fen).c_str());
        // The exclusive-or turns the upper four bits r of the square number into 15 - r and keeps
        // the lower four. Ranks are 16 apart, so the pawn changes rank as on the mirrored board
        // and stays on its file: a2 becomes a7.
        EXPECT_EQ(passed_pawn_base(&m.b, BLACK, square_named(c.pawn) ^ 0xF0), c.base) << "mirror: " << c.what;
    }
}

struct scale_case {
    const char *fen;
    // Expected scales of the two sides for the position as written in fen. Both start from 16, so
    // a lower number means that a test has matched.
    int32_t white, black;
    const char *what;
};

// Runs the case as given and once with the colours swapped, so a rule that works for one colour
// only fails. The expected numbers belong to the first board, so the second pass checks white
// against BLACK and black against WHITE.
void expect_scales(const scale_case &c) {
    for (int mirrored = 0; mirrored < 2; ++mirrored) {
        const std::string fen = mirrored ? mirror_fen(c.fen) : std::string(c.fen);
        eval_fixture f(fen.c_str());
        int32_t scale[2] = {16, 16};
        eval_endgame_scales(&f.b, &f.me, &f.pe, scale);
        EXPECT_EQ(scale[mirrored ? BLACK : WHITE], c.white) << c.what << ": " << fen;
        EXPECT_EQ(scale[mirrored ? WHITE : BLACK], c.black) << c.what << ": " << fen;
    }
}

TEST_F(PassedTest, SideScales) {
    // Only the side with the pawn is scaled down here; the defender stays at 16. A later test
    // overwrites an earlier one: in the fourth row the wrong bishop gives 0, then the king in
    // front of the pawn sets 1, which stays. In the fifth and sixth rows the king stands on c7, a
    // dark square; the bishop on d3 runs on light squares, the one on e3 on dark ones.
    const scale_case cases[] = {
        {"6k1/8/8/7P/8/8/8/5BK1 w - - 0 1", 0, 16, "rook pawn, wrong bishop, king near the corner"},
        {"6k1/8/8/7P/8/8/8/4B1K1 w - - 0 1", 16, 16, "bishop of the corner's colour"},
        {"8/8/6k1/7P/8/8/8/5BK1 b - - 0 1", 16, 16, "defending king too far from the corner"},
        {"7k/8/8/7P/8/8/8/n4BK1 w - - 0 1", 1, 16, "0 from the first test, then 1 from the second"},
        {"n7/2k5/8/8/2P5/3B4/8/6K1 w - - 0 1", 1, 16,
         "king in front of the pawns, bishop of the other colour"},
        {"n7/2k5/8/8/2P5/4B3/8/6K1 w - - 0 1", 16, 16, "bishop controls the king's square colour"},
        {"n7/8/8/8/2P5/8/2k1B3/6K1 w - - 0 1", 16, 16, "king behind the pawn"},
        {"b7/3k4/8/3P4/8/8/8/KN6 w - - 0 1", 1, 16, "knight and pawn, king in front"},
        {"b2k4/3P4/8/8/8/8/8/KN6 w - - 0 1", 16, 16, "knight and pawn on the seventh"},
    };
    for (const scale_case &c : cases) expect_scales(c);
}

// A match in these endings scales both sides, so a row expects either 1 and 1 or 16 and 16. Many
// neighbouring rows differ by a king step, a rook square or the side to move, which pins the edge
// of a rule.
TEST_F(PassedTest, EndgameScales) {
    // For the c-pawn on the seventh, e is 4 with the pawn's side to move, else 5, and must be
    // below the distance of the queen's king from c8. That is 6 from h2 and 5 from h3: 4 < 6 and 4
    // < 5 match, 5 < 5 does not. The first rook rows compare likewise with the distance from b8: h
    // = 3 drops to 2 for the pawn's side to move, and the king on e6 is 3 away, so 2 < 3 matches
    // and 3 < 3 fails.
    const scale_case cases[] = {
        // Rook and pawn against rook.
        {"1k6/8/1P6/3K4/8/8/8/R6r w - - 0 1", 1, 1,
         "defending king on the queening square, rook on the long side"},
        {"1k6/8/1P6/3K4/8/8/r7/R7 w - - 0 1", 16, 16, "defending rook on the short side"},
        {"8/1k6/8/1P6/3K4/8/8/R6r w - - 0 1", 1, 1, "defending king in front of the pawn"},
        {"R7/P5k1/8/2K5/8/8/8/r7 w - - 0 1", 1, 1, "rook in front of its seventh-rank pawn, king 2 away"},
        {"R7/P5k1/1K6/8/8/8/8/r7 w - - 0 1", 16, 16, "the same, king next to its pawn"},
        {"R7/P5k1/8/2K5/r7/8/8/8 w - - 0 1", 16, 16, "defending rook high: needs 3"},
        {"R7/P5k1/8/3K4/r7/8/8/8 w - - 0 1", 1, 1, "defending rook high, king 3 away"},
        // Queen against pawn on the seventh.
        {"8/PK6/8/8/8/6k1/7q/8 w - - 0 1", 1, 1, "a-pawn, king b7, queen's king far"},
        {"8/PK6/8/8/4k3/8/7q/8 w - - 0 1", 1, 1, "queen's king at 4, pawn's side to move"},
        {"8/PK6/8/8/4k3/8/7q/8 b - - 0 1", 16, 16, "queen's king at 4, queen's side to move"},
        {"2K5/2P5/8/8/8/8/7k/q7 w - - 0 1", 1, 1, "c-pawn, king c8: e = 4 < 6"},
        {"2K5/2P5/8/8/8/7k/8/q7 w - - 0 1", 1, 1, "king at 5, e = 4"},
        {"2K5/2P5/8/8/8/7k/8/q7 b - - 0 1", 16, 16, "king at 5, e = 5 with the queen's side to move"},
        {"8/2P5/3K4/8/8/8/7k/q7 w - - 0 1", 16, 16, "pawn's king away from the pawn"},
        // Rook against pawn.
        {"8/8/1PK5/8/8/6k1/8/7r w - - 0 1", 1, 1, "h = 3, pawn's side to move: 2 < 5"},
        {"8/8/1PK1k3/8/8/8/8/7r w - - 0 1", 1, 1, "2 < 3"},
        {"8/8/1PK1k3/8/8/8/8/7r b - - 0 1", 16, 16, "rook's side to move: 3 < 3 fails"},
        {"8/1K6/1P6/8/8/8/6k1/7r w - - 0 1", 1, 1, "king in front of its pawn: h = 4 - 1"},
        {"8/1K1k4/1P6/8/8/8/8/7r w - - 0 1", 16, 16, "king in front of its pawn costs a tempo"},
        {"8/K7/P7/8/8/8/6k1/7r w - - 0 1", 16, 16, "king in front of a rook pawn: no"},
        {"8/8/8/1P1K4/8/8/6k1/7r b - - 0 1", 16, 16, "king two files away, rook not between"},
        {"8/8/8/1P1K4/8/8/6k1/2r5 b - - 0 1", 1, 1, "king two files away, rook on the file between"},
        // Bishop against pawn.
        {"8/8/8/8/k7/B1p5/8/4K3 w - - 0 1", 1, 1, "bishop reaches c1"},
        {"8/8/8/8/k7/B1p5/1K6/8 w - - 0 1", 16, 16, "its own king blocks the diagonal"},
        {"8/8/8/8/8/B1p5/1k6/4K3 b - - 0 1", 1, 1, "the other king does not block"},
        {"8/8/8/8/B7/2p5/2K5/k7 w - - 0 1", 1, 1, "own king on the path square itself does not block"},
        {"8/8/8/8/B7/1Kp5/8/k7 w - - 0 1", 16, 16, "own king on b3 blocks the way to c2"},
        {"8/8/8/8/8/2p5/2B5/k3K3 w - - 0 1", 1, 1, "bishop on the path"},
        // Knight against pawn.
        {"8/8/1n6/P7/8/8/8/K6k w - - 0 1", 16, 16, "a-pawn: the queening square is not on the path"},
        {"8/2n5/8/P7/8/8/8/K6k w - - 0 1", 1, 1, "knight attacks a6"},
        {"8/8/n7/1P6/8/8/8/K6k w - - 0 1", 1, 1, "b-pawn: knight attacks b8"},
        {"8/1n6/8/1P6/8/8/8/K6k w - - 0 1", 1, 1, "knight on the path"},
        // Knight and pawn against king.
        {"1k6/P7/8/8/8/8/8/KN6 b - - 0 1", 1, 1, "a7, defending king next to a8"},
        {"2k5/P7/8/8/8/8/8/KN6 w - - 0 1", 16, 16, "defending king two away"},
        {"6k1/7P/8/8/8/8/8/K5N1 b - - 0 1", 1, 1, "h7 is normalised to a7"},
        // Bishop and pawn against bishop.
        {"8/8/8/b1P5/8/3B4/8/K6k w - - 0 1", 1, 1, "opposite bishops, the defender reaches c7"},
        {"8/8/8/b1P5/8/4B3/8/K6k w - - 0 1", 16, 16, "bishops of one colour"},
    };
    for (const scale_case &c : cases) expect_scales(c);
}

// The board is turned until the side passed in plays up the board with its pawn on the queen's
// wing. The list holds that side's king, pieces and pawn, then the other side's king and pieces,
// and a closing 0, which the loops compare too.
TEST_F(PassedTest, NormaliseMen) {
    {
        eval_fixture f("4k3/8/5p2/8/8/8/8/R3K3 w - - 0 1");
        const men_list m = normalise_men(&f.b, BLACK); // f-pawn: mirrored both ways
        // Ranks turn first, then files: Black's king goes from e8 over e1 to d1, the pawn from f6
        // over f3 to c3, White's king from e1 over e8 to d8, the rook from a1 over a8 to h8.
        const int expected[] = {square_named("d1"), square_named("c3"), square_named("d8"),
                                square_named("h8"), 0};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(m.square[i], expected[i]) << i;
    }
    {
        eval_fixture f("1k6/8/1P6/3K4/8/8/8/R6r w - - 0 1");
        const men_list m = normalise_men(&f.b, WHITE); // b-pawn, White: unchanged
        const int expected[] = {square_named("d5"), square_named("a1"), square_named("b6"),
                                square_named("b8"), square_named("h1"), 0};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(m.square[i], expected[i]) << i;
    }
}

} // namespace

namespace {

TEST_F(PassedTest, PassedPawnsWeightInTheDriver) {
    const struct {
        const char *percent;
        int32_t opening, endgame;
    } cases[] = {{"0", 0, 0}, {"50", 14, 41}, {"100", 28, 83}, {"400", 112, 332}};
    // At 100 the sums are those of the first row in Sums, 28 and 83. At 50 the endgame part is 83
    // * 50 / 100 = 41.5, cut to 41; for Black it is -41, so the fraction is dropped toward zero
    // for both colours.
    for (const auto &c : cases) {
        eval_set_option("Passed Pawns", c.percent);
        for (int mirrored = 0; mirrored < 2; ++mirrored) {
            const char *fen = "4k3/8/8/4P3/4K3/8/8/n7 w - - 0 1";
            const std::string text = mirrored ? mirror_fen(fen) : std::string(fen);
            test_board t(text.c_str());
            eval_trace trace;
            eval_position_traced(&t.b, -32767, 32767, test_cache(), &trace);
            // The trace counts from White's point of view, so a passed pawn of Black's gives
            // negative numbers.
            const int sign = mirrored ? -1 : 1;
            EXPECT_EQ(trace.passed[0], sign * c.opening) << c.percent << " % " << text;
            EXPECT_EQ(trace.passed[1], sign * c.endgame) << c.percent << " % " << text;
        }
    }
}

} // namespace
