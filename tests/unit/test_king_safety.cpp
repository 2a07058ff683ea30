// King safety: shelter and storm values, castling prospects, the king-zone
// attack count and scale, the king-zone lists and their one asymmetry, the
// material flag that switches the term on, and the weight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "eval_terms_setup.h"
#include "perft_positions.h"

namespace {

using KingSafetyTest = eval_terms_test;

// eval_king_safety with the given shelter flags (White, Black) forced.
int32_t king_safety_with(const char *fen, bool white_flag, bool black_flag) {
    eval_fixture f(fen);
    f.me.side_flags[WHITE] = white_flag ? SIDE_KING_SHELTER : 0;
    f.me.side_flags[BLACK] = black_flag ? SIDE_KING_SHELTER : 0;
    int32_t op = 0;
    eval_king_safety(&f.b, &f.me, test_weights(), &op);
    return op;
}

TEST_F(KingSafetyTest, WhiteValues) {
    const struct {
        const char *fen;
        int32_t value;
        const char *what;
    } cases[] = {
        {"6k1/8/8/8/8/8/5PPP/6K1 w - - 0 1", -11, "unmoved pawns: a shelter of 0 counts as 11"},
        {"6k1/8/8/8/8/6P1/5P1P/6K1 w - - 0 1", -22, "g3 on the king's file"},
        {"6k1/8/8/8/8/7P/5PP1/6K1 w - - 0 1", -9, "h3 on the file toward the edge"},
        {"6k1/8/8/8/8/5P2/6PP/6K1 w - - 0 1", -14, "f3 on the file toward the centre"},
        {"6k1/8/8/8/6p1/8/5PPP/6K1 w - - 0 1", -51, "storm g4: 20, counted in both halves"},
        {"6k1/8/8/8/8/6p1/5PPP/6K1 w - - 0 1", -91, "storm g3: 40"},
        {"6k1/8/8/5p2/8/8/5PPP/6K1 w - - 0 1", -31, "storm f5: 10"},
        {"6k1/8/8/8/8/8/5PPp/6K1 w - - 0 1", -36, "an enemy pawn on the second rank storms nothing"},
        {"6k1/8/8/8/8/8/6PP/6K1 w - - 0 1", -36, "no f-pawn: 36 toward the centre"},
        {"4k3/8/8/8/8/3P4/8/4K3 w - - 0 1", -117, "only d3: 72 + 9 + 36"},
        {"4k3/8/8/8/8/8/3PPPPP/4K2R w K - 0 1", -11, "uncastled but sheltered"},
        {"4k3/8/8/8/8/8/5PPP/4K2R w K - 0 1", -59, "king side prospect: (108 + 11) / 2"},
        {"4k3/8/8/8/8/8/5PPP/4K2R w - - 0 1", -108, "no right, no prospect"},
        {"4k3/8/8/8/8/8/PPP5/R3K3 w Q - 0 1", -77, "queen side prospect on b1: (144 + 11) / 2"},
        {"6k1/8/8/8/8/8/5PKP/8 w - - 0 1", -72, "pawns on the king's own rank shelter it"},
        {"6k1/8/8/8/8/6K1/5PPP/8 w - - 0 1", -144, "pawns behind the king do not"},
        {"6k1/8/8/8/8/5PPP/8/7K w - - 0 1", -36, "king h1, pawns on the third rank: 22 + 14"},
        {"6k1/8/6p1/8/6p1/8/5PPP/6K1 w - - 0 1", -51, "the nearest of two enemy pawns storms"},
        {"6k1/8/8/6q1/8/8/5PPP/6K1 w - - 0 1", -11, "one attacker costs nothing"},
        {"6k1/8/8/6q1/8/8/r4PPP/6K1 w - - 0 1", -71, "queen and rook: 6 x 20 x 128 / 256"},
        {"6k1/8/1b6/6q1/8/8/r4PPP/6K1 w - - 0 1", -116, "three attackers: 7 x 20 x 192 / 256"},
        {"6k1/8/8/6q1/8/8/r1n2PPP/6K1 w - - 0 1", -11, "a blocked rook does not reach the zone"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(king_safety_with(c.fen, true, false), c.value) << c.what << ": " << c.fen;
}

TEST_F(KingSafetyTest, FlagComesFromTheEnemyMaterial) {
    const struct {
        const char *fen;
        int32_t value;
    } cases[] = {
        {"6k1/8/8/6q1/8/8/r4PPP/6K1 w - - 0 1", -71}, // queen and another piece
        {"6k1/8/8/6q1/8/8/5PPP/6K1 w - - 0 1", 0},    // a queen alone
        {"6k1/8/8/6r1/8/8/r4PPP/6K1 w - - 0 1", 0},   // no queen
    };
    for (const auto &c : cases) {
        eval_fixture f(c.fen);
        int32_t op = 0;
        eval_king_safety(&f.b, &f.me, test_weights(), &op);
        EXPECT_EQ(op, c.value) << c.fen;
    }
}

TEST_F(KingSafetyTest, KingSafetyWeight) {
    const struct {
        const char *percent;
        int32_t value;
    } cases[] = {{"0", 0}, {"50", -35}, {"100", -71}, {"400", -284}};
    for (const auto &c : cases) {
        eval_set_option("King Safety", c.percent);
        EXPECT_EQ(king_safety_with("6k1/8/8/6q1/8/8/r4PPP/6K1 w - - 0 1", true, false), c.value) << c.percent;
    }
}

TEST_F(KingSafetyTest, ShelterAtAnySquare) {
    eval_fixture f("r3k2r/ppp2ppp/8/8/8/8/PP3PPP/R3K2R w KQkq - 0 1");
    EXPECT_EQ(king_shelter_at(&f.b, SQ_G1, WHITE), 11);
    EXPECT_EQ(king_shelter_at(&f.b, SQ_B1, WHITE), 36); // a2 0, b2 0, no c-pawn: 36
    EXPECT_EQ(king_shelter_at(&f.b, SQ_B8, BLACK), 11);
    EXPECT_EQ(king_shelter_at(&f.b, SQ_E8, BLACK), 72 + 36 + 0);
}

TEST_F(KingSafetyTest, MirrorGivesTheNegatedValue) {
    const char *fens[] = {
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
        "6k1/5p1p/6p1/8/8/5NPq/r4P1P/3R2K1 b - - 0 30",
        "r3k2r/ppp2ppp/8/3q4/8/5Q2/PP3PPP/R3K2R w KQkq - 0 1",
        "2kr3r/ppp2ppp/2n5/3q4/8/2N2Q2/PPP2PPP/2KR3R w - - 0 1",
    };
    for (const char *fen : fens) {
        const std::string mirrored = mirror_fen(fen);
        EXPECT_EQ(king_safety_with(mirrored.c_str(), true, true), -king_safety_with(fen, true, true)) << fen;
    }
}

TEST_F(KingSafetyTest, ZoneAttacks) {
    const struct {
        const char *fen;
        int piece_square, king_square;
        bool attacks;
        const char *what;
    } cases[] = {
        {"3kQ3/8/8/8/8/8/8/4K3 b - - 0 1", SQ_E8, SQ_D8, false, "queen right of a king on rank 8: missed"},
        {"4k3/8/8/8/8/8/8/3Kq3 w - - 0 1", SQ_E1, SQ_D1, true, "its mirror image on rank 1"},
        {"4k3/8/8/3Kq3/8/8/8/8 w - - 0 1", square_at(4, 4), square_at(3, 4), true,
         "right of a king mid-board"},
        {"3qk3/8/8/8/8/8/8/4K3 w - - 0 1", SQ_D8, SQ_E8, true, "left of a king on rank 8"},
        {"4k3/8/8/7q/7K/8/8/8 w - - 0 1", square_at(7, 4), square_at(7, 3), false,
         "above a king on the h-file"},
        {"4k3/8/8/8/7K/7q/8/8 w - - 0 1", square_at(7, 2), square_at(7, 3), true,
         "below a king on the h-file"},
        {"4k3/8/8/6q1/6K1/8/8/8 w - - 0 1", square_at(6, 4), square_at(6, 3), true,
         "above a king on the g-file"},
        {"4k3/8/8/8/8/5N2/8/6K1 w - - 0 1", square_at(5, 2), SQ_G1, true, "knight f3, king g1"},
        {"N3k3/8/8/8/8/8/8/7K w - - 0 1", SQ_A8, SQ_H1, false, "far knight"},
        {"4k3/B7/8/8/8/8/8/6K1 w - - 0 1", square_at(0, 6), SQ_G1, true, "bishop down the long diagonal"},
        {"4k3/B7/8/2n5/8/8/8/6K1 w - - 0 1", square_at(0, 6), SQ_G1, false, "bishop blocked on c5"},
        {"4k3/B7/8/8/8/4n3/8/6K1 w - - 0 1", square_at(0, 6), SQ_G1, true,
         "a man on e3 is already in the zone"},
        {"4k3/8/8/8/8/8/r7/6K1 w - - 0 1", square_at(0, 1), SQ_G1, true, "rook along the second rank"},
        {"4k3/8/8/8/8/8/r1n5/6K1 w - - 0 1", square_at(0, 1), SQ_G1, false, "rook blocked on c2"},
    };
    for (const auto &c : cases) {
        eval_fixture f(c.fen);
        EXPECT_EQ(piece_attacks_king_zone(&f.b, f.b.cell[c.piece_square], c.piece_square, c.king_square),
                  c.attacks)
            << c.what;
    }
}

TEST_F(KingSafetyTest, ZoneListsHoldAtMostTwoDistinctOffsets) {
    // A queen right of a king: found first from a1/b1, up-left and up.
    const int32_t *right = king_zone_offsets(3, -1);
    EXPECT_EQ(right[0], 15);
    EXPECT_EQ(right[1], 16);
    const int32_t *above = king_zone_offsets(3, -16);
    EXPECT_EQ(above[0], -15);
    EXPECT_EQ(above[1], 1);
    for (int kind = 0; kind < 4; ++kind)
        for (int d = -119; d <= 119; ++d) {
            const int32_t *l = king_zone_offsets(kind, d);
            if (l[0] == 0) { EXPECT_EQ(l[1], 0); }
            if (l[1] != 0) { EXPECT_NE(l[0], l[1]); }
        }
}

// The lists equal the walk over every king and piece square that once built them at start-up:
// for each pair in square order, a knight's jumps and each slider's first square next to the
// king along each direction, kept while a list has room and the offset is new.
TEST_F(KingSafetyTest, ZoneListsEqualTheSquareWalk) {
    int32_t lists[4][239][2] = {};
    auto add = [&](int kind, int difference, int offset) {
        int32_t *list = lists[kind][difference + 119];
        for (int i = 0; i < 2; ++i) {
            if (list[i] == offset) return;
            if (list[i] == 0) {
                list[i] = offset;
                return;
            }
        }
    };
    const std::vector<int> dirs[4] = {
        {}, {-17, -15, 15, 17}, {-16, -1, 1, 16}, {-17, -16, -15, -1, 1, 15, 16, 17}};
    for (int ki = 0; ki < 64; ++ki) {
        const int k = square_from_64[ki];
        for (int pi = 0; pi < 64; ++pi) {
            const int p = square_from_64[pi];
            for (int jump : {-33, -31, -18, -14, 14, 18, 31, 33})
                if (square_is_playing(p + jump) && king_distance(p + jump, k) == 1) add(0, k - p, jump);
            for (int kind = 1; kind < 4; ++kind)
                for (int dir : dirs[kind])
                    for (int x = p + dir; square_is_playing(x); x += dir)
                        if (king_distance(x, k) == 1) {
                            add(kind, k - p, x - p);
                            break;
                        }
        }
    }
    for (int kind = 0; kind < 4; ++kind)
        for (int d = -119; d <= 119; ++d) {
            const int32_t *l = king_zone_offsets(kind, d);
            EXPECT_EQ(l[0], lists[kind][d + 119][0]) << "kind " << kind << ", difference " << d;
            EXPECT_EQ(l[1], lists[kind][d + 119][1]) << "kind " << kind << ", difference " << d;
        }
}

// Each entry of the distance table, against the files and ranks of every pair of squares.
TEST_F(KingSafetyTest, DistanceTableFromFilesAndRanks) {
    int expected[239] = {};
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b)
            expected[square_from_64[a] - square_from_64[b] + 119] =
                std::max(std::abs((a & 7) - (b & 7)), std::abs((a >> 3) - (b >> 3)));
    for (int i = 0; i < 239; ++i) EXPECT_EQ(king_distance_table[i], expected[i]) << "difference " << i - 119;
}

// The mirror image (top to bottom) of a square of the 16x16 board.
int mirror_square(int s) {
    return s ^ 0xF0;
}

// Zone attacks of every piece kind from every square on every king square
// agree with those of the mirrored placement, except for exactly the queen
// placements that king_zone_asymmetric names; checked on an empty board, a
// crowded one and one with scattered men.
TEST_F(KingSafetyTest, ZoneAttacksAreMirrorSymmetricExceptTheQueenCases) {
    const int pieces[4] = {WHITE_KNIGHT, WHITE_BISHOP, WHITE_ROOK, WHITE_QUEEN};
    int exceptions = 0;
    for (int filler = 0; filler < 3; ++filler) {
        for (int ki = 0; ki < 64; ++ki) {
            for (int pi = 0; pi < 64; ++pi) {
                if (pi == ki) continue;
                const int k = square_from_64[ki], p = square_from_64[pi];
                board b, m;
                std::memset(&b, 0, sizeof b);
                for (int s = 0; s < 256; ++s) b.cell[s] = EDGE;
                for (int i = 0; i < 64; ++i) {
                    const int j = std::min(i, i ^ 56); // the same for a square and its mirror
                    const bool fill = filler == 1 || (filler == 2 && (j * 37 + 11) % 5 == 0);
                    b.cell[square_from_64[i]] = fill ? WHITE_PAWN : EMPTY;
                }
                b.cell[k] = BLACK_KING;
                b.piece_list[BLACK][0] = k;
                std::memcpy(&m, &b, sizeof b);
                for (int piece : pieces) {
                    b.cell[p] = piece;
                    for (int i = 0; i < 64; ++i) {
                        const int s = square_from_64[i];
                        m.cell[s] = b.cell[mirror_square(s)];
                    }
                    m.cell[mirror_square(k)] = WHITE_KING;
                    m.cell[mirror_square(p)] = piece ^ 3; // the other colour
                    m.piece_list[BLACK][0] = 0;
                    m.piece_list[WHITE][0] = mirror_square(k);
                    board_lines_rebuild(&b);
                    board_lines_rebuild(&m);
                    const bool here = piece_attacks_king_zone(&b, piece, p, k);
                    const bool there =
                        piece_attacks_king_zone(&m, piece ^ 3, mirror_square(p), mirror_square(k));
                    const bool excluded = piece == WHITE_QUEEN && king_zone_asymmetric(&b);
                    if (excluded) {
                        EXPECT_NE(here, there) << "k " << k << " p " << p;
                        ++exceptions;
                    } else {
                        EXPECT_EQ(here, there)
                            << "piece " << piece << " k " << k << " p " << p << " filler " << filler;
                    }
                }
            }
        }
    }
    // Right of the king on ranks 1 and 8 (7 squares each), above and below it on the h-file (7 each).
    EXPECT_EQ(exceptions, 3 * 28);
}

} // namespace

namespace {

// The reference: shelter and storm read square by square from the cells, the zone count by walking
// the lines, White's value minus Black's as eval_king_safety adds it at the default
// weight.
int reference_own_row(const board *b, int file, int colour, int from_row) {
    for (int row = from_row; row <= 11; ++row) // rows seen from colour's side, 4 = its first rank
        if (b->cell[16 * (row ^ rank_flip[colour]) + file] == pawn_code[colour]) return row;
    return 11;
}

int32_t reference_storm(const board *b, int column, int colour) {
    static const int32_t storm_by_row[12] = {0, 0, 0, 0, 0, 0, 40, 20, 10, 0, 0, 0};
    int32_t storm = 0;
    for (int file = column - 1; file <= column + 1; ++file) {
        if (file < 4 || file > 11) continue;
        // The enemy pawn nearest to colour's first rank on the file, in colour's rows.
        int nearest = 11;
        for (int row = 11; row >= 4; --row)
            if (b->cell[16 * (row ^ rank_flip[colour]) + file] == pawn_code[colour ^ 1]) nearest = row;
        storm += storm_by_row[nearest];
    }
    return storm;
}

int32_t reference_shelter(const board *b, int square, int colour) {
    static const int32_t king_file[12] = {0, 0, 0, 0, 0, 0, 22, 40, 54, 64, 70, 72};
    static const int32_t toward_centre[12] = {0, 0, 0, 0, 0, 0, 14, 18, 26, 32, 35, 36};
    static const int32_t toward_edge[12] = {0, 0, 0, 0, 0, 0, 9, 19, 27, 32, 35, 36};
    const int column = square & 15, row = square_relative_row(square, colour);
    int32_t shelter = king_file[reference_own_row(b, column, colour, row)];
    if (column > 4)
        shelter += (column >= 9 ? toward_centre : toward_edge)[reference_own_row(b, column - 1, colour, row)];
    if (column < 11)
        shelter += (column <= 6 ? toward_centre : toward_edge)[reference_own_row(b, column + 1, colour, row)];
    if (shelter == 0) shelter = 11;
    return shelter + reference_storm(b, column, colour);
}

// The zone test as a walk: along the step of each offset the kind's list gives, the first square on
// the board at king distance 2 or less, met before any man or on the first man.
bool reference_zone_reached(const board *b, int piece, int sq, int king) {
    const int kind = (piece & FLAG_SLIDER) == FLAG_SLIDER ? 3
                     : (piece & FLAG_STRAIGHT)            ? 2
                     : (piece & FLAG_DIAGONAL)            ? 1
                                                          : 0;
    const int32_t *offsets = king_zone_offsets(kind, king - sq);
    for (int i = 0; i < 2 && offsets[i] != 0; ++i) {
        if (kind == 0) {
            if (square_is_playing(sq + offsets[i])) return true;
            continue;
        }
        const int step = delta_line_step_of(offsets[i]);
        for (int x = sq + step; b->cell[x] != EDGE; x += step) {
            if (king_distance(x, king) <= 2) return true;
            if (b->cell[x] != EMPTY) break;
        }
    }
    return false;
}

int32_t reference_penalty(const board *b, int c) {
    static const int32_t weight[4] = {1, 1, 2, 4};
    static const int32_t scale[11] = {0, 0, 128, 192, 224, 240, 248, 252, 254, 255, 256};
    const int king = b->piece_list[c][0];
    const int32_t now = reference_shelter(b, king, c);
    int32_t best = now;
    if (b->castling & (c == WHITE ? CASTLE_WHITE_KING : CASTLE_BLACK_KING))
        best = std::min(best, reference_shelter(b, c == WHITE ? SQ_G1 : SQ_G8, c));
    if (b->castling & (c == WHITE ? CASTLE_WHITE_QUEEN : CASTLE_BLACK_QUEEN))
        best = std::min(best, reference_shelter(b, c == WHITE ? SQ_B1 : SQ_B8, c));
    int32_t penalty = reference_storm(b, king & 15, c) + (now + best) / 2;
    int n = 0;
    int32_t w = 0;
    for (int i = 1; i < b->piece_count[c ^ 1]; ++i) {
        const int sq = b->piece_list[c ^ 1][i], piece = b->cell[sq];
        if (!reference_zone_reached(b, piece, sq, king)) continue;
        ++n;
        w += weight[(piece & FLAG_SLIDER) == FLAG_SLIDER ? 3
                    : (piece & FLAG_STRAIGHT)            ? 2
                    : (piece & FLAG_DIAGONAL)            ? 1
                                                         : 0];
    }
    return penalty + w * 20 * scale[std::min(n, 10)] / 256;
}

// king_shelter_at on every square for both colours, and eval_king_safety with every pair of flags.
void expect_reference_king_safety(const board *b) {
    for (int i = 0; i < 64; ++i)
        for (int colour = WHITE; colour <= BLACK; ++colour)
            ASSERT_EQ(king_shelter_at(b, square_from_64[i], colour),
                      reference_shelter(b, square_from_64[i], colour))
                << i << " " << colour;
    material_entry me;
    material_compute(&me, b->kind_count, test_weights());
    for (int flags = 0; flags < 4; ++flags) {
        me.side_flags[WHITE] = (flags & 1) ? SIDE_KING_SHELTER : 0;
        me.side_flags[BLACK] = (flags & 2) ? SIDE_KING_SHELTER : 0;
        int32_t op = 0;
        eval_king_safety(b, &me, test_weights(), &op);
        const int32_t white = (flags & 1) ? -reference_penalty(b, WHITE) : 0;
        const int32_t black = (flags & 2) ? -reference_penalty(b, BLACK) : 0;
        ASSERT_EQ(op, white - black) << flags;
    }
}

} // namespace

// Every position of the perft files (castling rights included) and one ply on, and many random
// placements.
TEST_F(KingSafetyTest, EqualsTheReference) {
    visit_oracle_positions(20000, 20261227, [](board *b) { expect_reference_king_safety(b); });
}
