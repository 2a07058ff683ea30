// Piece activity and piece patterns: mobility and its filters, attacks, knight
// outposts, rook files and the seventh rank, the enemy half, the weight, and the
// trapped and blocked piece patterns.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>

#include "board/movegen.h"
#include "eval/pieces.h"
#include "eval_terms_setup.h"
#include "perft_positions.h"

namespace {

// One table row: a position, the scores expected for it and the text printed on a mismatch. Scores
// are White minus Black, so a term in Black's favour is negative; the pattern table uses the same
// layout.
struct pieces_case {
    const char *fen;
    int32_t opening, endgame;
    const char *what;
};

using PiecesTest = eval_terms_test;

// Clears both sums before the call, because eval_pieces adds to what it is given. Callers can
// therefore pass an uninitialised endgame variable; the opening score comes back as the result.
int32_t pieces_opening(eval_fixture &f, int32_t *endgame) {
    int32_t op = 0;
    *endgame = 0;
    eval_pieces(&f.b, &f.me, &f.pe, test_weights(), &op, endgame);
    return op;
}

// Each row isolates a term or two, so the expected numbers can be worked out by hand. In the
// first, the knight on d4 reaches 8 squares, 4 x (8 - 4) = 16, and the outpost adds 10 x 8 / 10 =
// 8: 24 in the opening, 16 in the endgame. With a third enemy pawn on d7, c6 and e6 drop out: 8 +
// 9 = 17, and 8.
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
        // The flag is forced both ways, so the row does not depend on what the fixture's material
        // entry held. It is Black's flag because the white rook looks at the enemy's shelter. For
        // the king on d8: mobility 12, attack 30, open file 10 and king's file 20 make 72, or 52
        // without the flag.
        if (c.flag)
            f.me.side_flags[BLACK] |= SIDE_KING_SHELTER;
        else
            f.me.side_flags[BLACK] &= ~SIDE_KING_SHELTER;
        int32_t eg;
        EXPECT_EQ(pieces_opening(f, &eg), c.opening) << c.fen << " flag " << c.flag;
        EXPECT_EQ(eg, c.endgame) << c.fen << " flag " << c.flag;
    }
}

// Catches a term whose sign, direction or rank is right for one colour only. The third position
// scores -9 and -9 in the table of small positions, so its mirror must give 9 and 9.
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
        // The patterns keep sums of their own, so that an error in them cannot cancel one in the
        // piece activity.
        int32_t pop = 0, peg = 0, mop = 0, meg = 0;
        eval_patterns(&f.b, &pop, &peg);
        eval_patterns(&m.b, &mop, &meg);
        EXPECT_EQ(mop, -pop) << fen;
        EXPECT_EQ(meg, -peg) << fen;
    }
}

// The position is the boxed-in queen from the small positions: queen -4 and -17, knight -4 and -4,
// together -8 and -21 at 100 percent. Each row scales that pair.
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
        // The option is set before the fixture is built, so both the set-up and the evaluation run
        // under the new percentage.
        eval_set_option("Piece Activity", c.percent);
        eval_fixture f("7k/8/8/8/8/8/PP6/QN5K w - - 0 1");
        int32_t eg;
        EXPECT_EQ(pieces_opening(f, &eg), c.opening) << c.percent << " %";
        EXPECT_EQ(eg, c.endgame) << c.percent << " %";
    }
    // The patterns are not weighted.
    eval_set_option("Piece Activity", "0");
    // The bishop on a7 shut in by b6 must keep its full -100 at zero percent; a weighted pattern
    // would give 0 here.
    eval_fixture f("7k/B7/1p6/8/8/8/8/7K w - - 0 1");
    int32_t op = 0, eg = 0;
    eval_patterns(&f.b, &op, &eg);
    EXPECT_EQ(op, -100);
    EXPECT_EQ(eg, -100);
}

// The trapped bishop rows expect the same value in both phases, while the blocked bishop and the
// shut-in rook rows expect an opening value only. Rows without a pattern guard against matching
// the wrong colour, an empty blocking square or a king on e1.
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
        // Taking the starting value off again shows an overwrite as well: for a pattern worth -100
        // the sum must be -93, while a plain assignment would leave -100 and show up here as -107.
        EXPECT_EQ(op - 7, c.opening) << c.what << ": " << c.fen;
        EXPECT_EQ(eg + 3, c.endgame) << c.what << ": " << c.fen;
    }
}

} // namespace

namespace {

// The reference: each piece's terms computed square by square in the plainest way, White's sum
// minus Black's as eval_pieces adds them at the default weight.
struct reference_sums {
    // One side's totals from that side's own point of view; the caller subtracts Black's from
    // White's.
    int32_t op, eg;
};

// Looks back from the square to where a pawn would have to stand. A black pawn on e5 hits d4: one
// step back from d4 is d5, and e5 is beside it.
bool reference_pawn_hits(const board *b, int sq, int pawn_colour) {
    const int from = sq - pawn_step[pawn_colour];
    return b->cell[from - 1] == pawn_code[pawn_colour] || b->cell[from + 1] == pawn_code[pawn_colour];
}

// Empty and edge cells are ruled out before the colour bit is read, so an off-board target never
// passes for a man of either side.
bool reference_is_colour(int code, int colour) {
    return code != EMPTY && code != EDGE && (code & (colour == WHITE ? FLAG_WHITE : FLAG_BLACK)) != 0;
}

// Squares that count for mobility: empty ones, knights, bishops, rooks and queens of either colour,
// the enemy's pawns and king.
bool reference_counts(int code, int c) {
    if (code == EMPTY) return true;
    if (code == EDGE) return false;
    // Kind is tested before colour, so an own knight counts while an own pawn or king falls
    // through and does not. A bishop on a1 behind its own knight on b2 has one square, 5 x (1 - 6)
    // = -25; behind a pawn it has none, -30.
    if (code & (FLAG_KNIGHT | FLAG_SLIDER)) return true;
    return reference_is_colour(code, c ^ 1);
}

// The weight of an attacked enemy man; a queen's attacks on bishops and rooks weigh less.
int reference_weight(int code, int c, bool queen) {
    if (!reference_is_colour(code, c ^ 1)) return 0;
    if (code & FLAG_PAWN) return 1;
    if (code & FLAG_KING) return 30;
    // The queen has both slider bits, so she must be recognised before the single-bit tests;
    // otherwise she would weigh as much as a bishop.
    if ((code & FLAG_SLIDER) == FLAG_SLIDER) return 15;
    if (code & FLAG_KNIGHT) return 6;
    if (code & FLAG_DIAGONAL) return queen ? 3 : 6;
    return queen ? 5 : 10;
}

// Mobility and attack weight along the lines of the steps.
void reference_lines(const board *b, int s, int c, std::initializer_list<int> steps, bool queen,
                     int *mobility, int *attacks) {
    *mobility = 0, *attacks = 0;
    // Each line runs over empty cells to the first occupied or edge cell, which ends the walk
    // without a bounds check. That last cell is judged once for mobility and once for weight;
    // nothing behind it counts. A rook on d1 facing a king on d8 gets six empty squares plus the
    // king, and weight 30.
    for (int step : steps) {
        int x = s + step;
        while (b->cell[x] == EMPTY) ++*mobility, x += step;
        if (reference_counts(b->cell[x], c)) ++*mobility;
        *attacks += reference_weight(b->cell[x], c, queen);
    }
}

reference_sums reference_side(const board *b, int c, const material_entry *me, const pawn_entry *pe) {
    // Indexed by rank from the side's own view, then by file, so index 3 is its fourth rank.
    static const int outpost[8][8] = {
        {0, 0, 0, 0, 0, 0, 0, 0},   {0, 0, 0, 0, 0, 0, 0, 0},   {0, 0, 0, 0, 0, 0, 0, 0},
        {0, 2, 5, 10, 10, 5, 2, 0}, {0, 2, 5, 10, 10, 5, 2, 0}, {0, 0, 4, 5, 5, 4, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0},   {0, 0, 0, 0, 0, 0, 0, 0},
    };
    static const int half_factor[7] = {0, 2, 5, 8, 12, 15, 20};
    static const int queen_low[5] = {-24, -17, -11, -7, -3};
    const int e = c ^ 1;
    const int enemy_king = b->piece_list[e][0];
    const bool shelter = (me->side_flags[e] & SIDE_KING_SHELTER) != 0;
    // The seventh-rank bonus needs a target: an enemy pawn on its second rank or the enemy king on
    // its back rank. Relative rows run from 4 to 11, so 11 is the eighth rank seen from this side.
    const bool seventh = pe->second_rank_flags[e] != 0 || square_relative_row(enemy_king, c) == 11;
    reference_sums sum{0, 0};
    int half_count = 0, half_weight = 0;
    // Entry 0 is the king, which has no activity terms here.
    for (int i = 1; i < b->piece_count[c]; ++i) {
        const int s = b->piece_list[c][i], code = b->cell[s];
        const int rank = square_relative_row(s, c) - 4, file = (s & 15) - 4; // 0..7
        const bool hit = reference_pawn_hits(b, s, e);
        // Charged once per piece, even when two pawns hit it.
        if (hit) sum.op -= 25, sum.eg -= 25;
        int half = 0;
        if (code & FLAG_KNIGHT) {
            int m = 0, t = 0;
            for (int jump : {-33, -31, -18, -14, 14, 18, 31, 33}) {
                const int x = s + jump;
                t += reference_weight(b->cell[x], c, false);
                // A square hit by an enemy pawn is lost for mobility, but a man standing there
                // still adds its attack weight above. Off-board targets fail the first test, so
                // the pawn test runs on real squares only.
                if (reference_counts(b->cell[x], c) && !reference_pawn_hits(b, x, e)) ++m;
            }
            int bonus = 0;
            if (!hit) {
                const int behind = s - pawn_step[c];
                const int defenders =
                    (b->cell[behind - 1] == pawn_code[c]) + (b->cell[behind + 1] == pawn_code[c]);
                const int value = outpost[rank][file];
                if (defenders == 1) bonus = value;
                // Integer division rounds down at each step, so the order matters. A value of 5
                // with two defenders becomes 7, and against two enemy pawns 7 x 8 / 10 gives 5.
                if (defenders == 2) bonus = value + value / 2;
                if (bonus > 0) bonus = bonus * (b->pawn_count[e] + 6) / 10;
            }
            sum.op += 4 * (m - 4) + bonus + t, sum.eg += 4 * (m - 4) + 2 * t;
            half = 1;
        } else if ((code & FLAG_SLIDER) == FLAG_SLIDER) {
            int m, t;
            reference_lines(b, s, c, {-17, -16, -15, -1, 1, 15, 16, 17}, true, &m, &t);
            // The whole attack sum is divided, not each target: one attacked rook weighs 5 and
            // adds 1 in the opening, but the full 5 in the endgame.
            sum.op += (m - 5) + t / 3;
            sum.eg += (m < 5 ? queen_low[m] : 2 * (m - 5)) + t;
            if (rank == 6 && seventh) sum.eg += 20;
            half = 4;
        } else if (code & FLAG_DIAGONAL) {
            int m, t;
            reference_lines(b, s, c, {-17, -15, 15, 17}, false, &m, &t);
            sum.op += 5 * (m - 6) + t, sum.eg += 5 * (m - 6) + 2 * t;
            half = 1;
        } else if (code & FLAG_STRAIGHT) {
            int m, t;
            reference_lines(b, s, c, {-16, -1, 1, 16}, false, &m, &t);
            sum.op += 2 * (m - 7) + t, sum.eg += 4 * (m - 7) + 2 * t;
            const int column = s & 15;
            // An own pawn anywhere on the file, even behind the rook, costs 10 and rules out the
            // king-file bonuses. An enemy pawn alone only withholds the open-file 10.
            if (b->pawn_rank_bits[c][column] != 0) {
                sum.op -= 10, sum.eg -= 10;
            } else {
                if (b->pawn_rank_bits[e][column] == 0) sum.op += 10, sum.eg += 10;
                const int apart = column - (enemy_king & 15);
                if (shelter && apart == 0) sum.op += 20;
                if (shelter && (apart == 1 || apart == -1)) sum.op += 10;
            }
            if (rank == 6 && seventh) sum.op += 20, sum.eg += 40;
            half = 2;
        }
        if (half && rank >= 4) ++half_count, half_weight += half;
    }
    // The total weight is multiplied by a factor that grows with the number of pieces on the fifth
    // rank or beyond, capped at six. A queen and a rook there give (4 + 2) x 5 = 30, in the
    // opening only.
    sum.op += half_weight * half_factor[half_count < 6 ? half_count : 6];
    return sum;
}

// eval_pieces from zero equals the reference's White minus Black.
void expect_reference_pieces(const board *b) {
    material_entry me;
    pawn_entry pe;
    material_compute(&me, b->kind_count, test_weights());
    pawn_compute(&pe, b, test_weights());
    // Both shelter flags as the material gives them, then each forced the other way.
    for (int flags = 0; flags < 3; ++flags) {
        // The flips are not undone: pass 1 runs with the first side's flag changed, pass 2 with
        // both changed.
        if (flags) me.side_flags[flags - 1] ^= SIDE_KING_SHELTER;
        const reference_sums w = reference_side(b, WHITE, &me, &pe), k = reference_side(b, BLACK, &me, &pe);
        int32_t op = 0, eg = 0;
        eval_pieces(b, &me, &pe, test_weights(), &op, &eg);
        ASSERT_EQ(op, w.op - k.op) << flags;
        ASSERT_EQ(eg, w.eg - k.eg) << flags;
    }
}

} // namespace

// Every position of the perft files and one ply on, and many random placements.
TEST_F(PiecesTest, ActivityEqualsTheReference) {
    // The helper only reads the board, so the visitor gets it back as it was.
    visit_oracle_positions(30000, 20261226, [](board *b) { expect_reference_pieces(b); });
}
