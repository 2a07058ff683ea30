// Attack tables, attack queries and the checkers record.
#include <gtest/gtest.h>

#include "movegen_support.h"

TEST(Attack, SquareAttackedBy) {
    struct row {
        const char *fen, *square;
        int colour;
        bool attacked;
    };
    const row rows[] = {
        {START_FEN, "f3", WHITE, true},
        {START_FEN, "e4", WHITE, false},
        {START_FEN, "e2", WHITE, true},
        {START_FEN, "f6", BLACK, true},
        {START_FEN, "e5", BLACK, false},
        // A rook on a1 sees c1 only when b1 is empty.
        {"4k3/8/8/8/8/8/8/RN2K3 w - - 0 1", "c1", WHITE, false},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "c1", WHITE, true},
        // No wrap-around from h1 to a2.
        {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", "a2", WHITE, false},
        {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", "h8", WHITE, true},
        // Pawns attack diagonally forward only.
        {"4k3/8/8/8/3p4/8/8/4K3 w - - 0 1", "c3", BLACK, true},
        {"4k3/8/8/8/3p4/8/8/4K3 w - - 0 1", "d3", BLACK, false},
        {"4k3/8/8/8/3p4/8/8/4K3 w - - 0 1", "c5", BLACK, false},
        {"4k3/8/8/8/8/8/3P4/4K3 w - - 0 1", "e3", WHITE, true},
        {"4k3/8/8/8/8/8/3P4/4K3 w - - 0 1", "d1", WHITE, true}, // by the king
        // A knight on the rim.
        {"4k3/8/8/8/8/8/8/N3K3 w - - 0 1", "b3", WHITE, true},
        {"4k3/8/8/8/8/8/8/N3K3 w - - 0 1", "h2", WHITE, false},
    };
    for (const row &r : rows) {
        gen_board g(r.fen);
        EXPECT_EQ(square_attacked_by(&g.b, square_named(r.square), r.colour), r.attacked)
            << r.fen << " " << r.square;
    }
}

TEST(Attack, PathIsClear) {
    gen_board g("4k3/8/8/8/8/8/8/RN2K3 w - - 0 1");
    EXPECT_FALSE(path_is_clear(&g.b, square_named("a1"), square_named("d1")));
    EXPECT_TRUE(path_is_clear(&g.b, square_named("a1"), square_named("b1"))); // nothing strictly between
    EXPECT_TRUE(path_is_clear(&g.b, square_named("a1"), square_named("a8")));
    EXPECT_TRUE(path_is_clear(&g.b, square_named("b1"), square_named("c3"))); // a knight jump
}

TEST(Attack, BlocksKingLine) {
    struct row {
        const char *fen, *square;
        int colour;
        bool blocks;
    };
    const row rows[] = {
        {"4k3/8/8/8/1b6/8/3B4/4K3 w - - 0 1", "d2", WHITE, true},
        {"4k3/8/8/8/1r6/8/3B4/4K3 w - - 0 1", "d2", WHITE, false}, // a rook does not pin on a diagonal
        {"4k3/8/8/8/1b6/2N5/3B4/4K3 w - - 0 1", "d2", WHITE, false},
        {"4k3/8/8/8/1B6/8/3B4/4K3 w - - 0 1", "d2", WHITE, false}, // own bishop behind
        {"4k3/8/8/8/4r3/8/4N3/4K3 w - - 0 1", "e2", WHITE, true},
        {"4k3/8/8/8/4b3/8/4N3/4K3 w - - 0 1", "e2", WHITE, false},
        // Discovered-check test: colour is the other side's king.
        {"4k3/8/8/8/8/8/4N3/4RK2 w - - 0 1", "e2", BLACK, true},
        {"4k3/8/8/8/8/8/3NN3/4RK2 w - - 0 1", "d2", BLACK, false},
    };
    for (const row &r : rows) {
        gen_board g(r.fen);
        EXPECT_EQ(blocks_king_line(&g.b, square_named(r.square), r.colour), r.blocks)
            << r.fen << " " << r.square;
    }
}

TEST(Attack, Checkers) {
    struct row {
        const char *fen;
        std::vector<std::string> squares;
        std::vector<int> steps;
    };
    const row rows[] = {
        {START_FEN, {}, {}},
        // Knight and rook: pieces in list order (rook before knight), rook step points king to rook.
        {"4k3/8/8/8/8/3n4/8/r3K3 w - - 0 1", {"a1", "d3"}, {-1, 0}},
        // Two pawns: the higher column first.
        {"8/8/8/8/8/3p1p2/4K3/7k w - - 0 1", {"f3", "d3"}, {0, 0}},
        {"4K3/3P4/8/8/8/8/8/4k3 b - - 0 1", {}, {}},
        {"8/8/8/8/8/8/3p4/4K2k w - - 0 1", {"d2"}, {0}},
        {"4k3/8/8/1b6/8/8/8/4K3 b - - 0 1", {}, {}},
        {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", {}, {}},
        {"4k3/8/8/8/1b6/8/8/4K3 w - - 0 1", {"b4"}, {15}},
        // A position set up from FEN may hold more than two checkers: all are listed.
        {"4r2k/8/8/8/1b6/3n4/8/r3K3 w - - 0 1", {"a1", "e8", "b4", "d3"}, {-1, 16, 15, 0}},
    };
    for (const row &r : rows) {
        gen_board g(r.fen);
        checkers ch;
        find_king_checkers(&ch, &g.b);
        ASSERT_EQ(ch.count, static_cast<int>(r.squares.size())) << r.fen;
        for (int i = 0; i < ch.count; i++) {
            EXPECT_EQ(ch.square[i], square_named(r.squares[i].c_str())) << r.fen << " #" << i;
            EXPECT_EQ(ch.step[i], r.steps[i]) << r.fen << " #" << i;
        }
        EXPECT_EQ(ch.square[ch.count], 0);
        EXPECT_EQ(ch.step[ch.count], 0);
    }
}

TEST(Attack, TablesAgreeWithGeometry) {
    movegen_tables_ready();
    // Every difference of a line carries its step; knight jumps carry theirs but no line step.
    for (int a = 0; a < 64; a++) {
        for (int b = 0; b < 64; b++) {
            if (a == b) continue;
            int df = (b & 7) - (a & 7), dr = (b >> 3) - (a >> 3);
            int d = square_from_64[b] - square_from_64[a];
            bool straight = df == 0 || dr == 0, diagonal = df == dr || df == -dr;
            bool knight = (df * df + dr * dr) == 5;
            int sdf = (df > 0) - (df < 0), sdr = (dr > 0) - (dr < 0);
            int line = (straight || diagonal) ? sdr * 16 + sdf : 0;
            EXPECT_EQ(delta_line_step_of(d), line);
            EXPECT_EQ(delta_step_of(d), knight ? d : line);
            EXPECT_EQ((delta_mask_of(d) & FLAG_STRAIGHT) != 0, straight);
            EXPECT_EQ((delta_mask_of(d) & FLAG_DIAGONAL) != 0, diagonal);
            EXPECT_EQ((delta_mask_of(d) & FLAG_KNIGHT) != 0, knight);
            EXPECT_EQ((delta_mask_of(d) & FLAG_KING) != 0, df * df <= 1 && dr * dr <= 1);
        }
    }
}

// The tables equal the walk that once filled them at start-up: each pawn capture, knight jump and
// king step, and up to seven steps along each slider direction, marked in turn.
TEST(Attack, TablesEqualTheStepWalk) {
    int32_t mask[DELTA_SIZE] = {}, step[DELTA_SIZE] = {}, line[DELTA_SIZE] = {}, slider[STEP_SIZE] = {};
    mask[15 + DELTA_OFFSET] |= FLAG_WHITE_PAWN;
    mask[17 + DELTA_OFFSET] |= FLAG_WHITE_PAWN;
    mask[-15 + DELTA_OFFSET] |= FLAG_BLACK_PAWN;
    mask[-17 + DELTA_OFFSET] |= FLAG_BLACK_PAWN;
    for (int jump : {-33, -31, -18, -14, 14, 18, 31, 33}) {
        mask[jump + DELTA_OFFSET] |= FLAG_KNIGHT;
        step[jump + DELTA_OFFSET] = jump;
    }
    const struct {
        int flag, steps[4];
    } kinds[] = {{FLAG_DIAGONAL, {-17, -15, 15, 17}}, {FLAG_STRAIGHT, {-16, -1, 1, 16}}};
    for (const auto &kind : kinds) {
        for (int s : kind.steps) {
            slider[s + STEP_OFFSET] = kind.flag;
            mask[s + DELTA_OFFSET] |= FLAG_KING;
            for (int n = 1; n <= 7; n++) {
                mask[n * s + DELTA_OFFSET] |= kind.flag;
                step[n * s + DELTA_OFFSET] = s;
                line[n * s + DELTA_OFFSET] = s;
            }
        }
    }
    for (int i = 0; i < DELTA_SIZE; i++) {
        EXPECT_EQ(delta_mask[i], mask[i]) << "difference " << i - DELTA_OFFSET;
        EXPECT_EQ(delta_step[i], step[i]) << "difference " << i - DELTA_OFFSET;
        EXPECT_EQ(delta_line_step[i], line[i]) << "difference " << i - DELTA_OFFSET;
    }
    for (int i = 0; i < STEP_SIZE; i++) EXPECT_EQ(step_mask[i], slider[i]) << "step " << i - STEP_OFFSET;
}
