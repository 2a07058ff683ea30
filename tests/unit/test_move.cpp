// Move encoding, decoding and coordinate text.
#include <gtest/gtest.h>

#include "board_setup.h"

TEST(Move, Decoding) {
    board_tables_ready();
    // The low six bits hold the target and the next six the origin, counted a1 = 0 to h8 = 63:
    // 0x31C is 12 * 64 + 28, so e2 to e4.
    const move e2e4 = 0x31C;
    EXPECT_EQ(move_from(e2e4), square_read_text("e2"));
    EXPECT_EQ(move_to(e2e4), square_read_text("e4"));
    EXPECT_EQ(move_kind(e2e4), 0);
    EXPECT_EQ(move_make(SQ_E1, SQ_G1, MOVE_CASTLE), 0x4106);
    EXPECT_EQ(move_kind(0x4106), MOVE_CASTLE);
    EXPECT_EQ(move_kind(0xB000), MOVE_PROMOTION);
    EXPECT_EQ(move_kind(0xC000), MOVE_EN_PASSANT);
}

// A move stores the promotion kind without a colour, so the piece's colour has to come from the
// target: white on the eighth rank, black on the first.
TEST(Move, PromotionPieceTakesColourFromTheRank) {
    board_tables_ready();
    struct row {
        int flags;
        const char *to;
        int piece;
    };
    const row rows[] = {
        {MOVE_PROMOTE_KNIGHT, "e8", WHITE_KNIGHT}, {MOVE_PROMOTE_BISHOP, "a8", WHITE_BISHOP},
        {MOVE_PROMOTE_ROOK, "h8", WHITE_ROOK},     {MOVE_PROMOTE_QUEEN, "d8", WHITE_QUEEN},
        {MOVE_PROMOTE_KNIGHT, "a1", BLACK_KNIGHT}, {MOVE_PROMOTE_QUEEN, "h1", BLACK_QUEEN},
    };
    for (const row &r : rows) {
        int to = square_read_text(r.to);
        // The two XORs amount to 0x10, which steps to the neighbouring row in the same column: e8
        // is 0xB8 and gives 0xA8, e7; a1 is 0x44 and gives 0x54, a2.
        move m = move_make(to ^ 0x30 ^ 0x20, to, MOVE_PROMOTION | r.flags); // any from-square
        EXPECT_EQ(move_promotion_piece(m), r.piece) << r.to;
    }
}

TEST(Move, ValidAndOrderCode) {
    EXPECT_FALSE(move_valid(0));
    EXPECT_FALSE(move_valid(MOVE_NULL));
    EXPECT_FALSE(move_valid(-1));
    EXPECT_FALSE(move_valid(0x10000));
    EXPECT_TRUE(move_valid(1));
    EXPECT_TRUE(move_valid(0xFFFF));
    // The code is origin * 256 + target * 4 + promotion bits, here 13312 + 240 + 3 = 13555. The
    // castling move below adds nothing for its kind.
    EXPECT_EQ(move_order_code(0xB000 | (52 << 6) | 60), 52 * 256 + 60 * 4 + 3);
    EXPECT_EQ(move_order_code(0x4106), 4 * 256 + 6 * 4);
    // Compared as raw numbers, the 0x8000 bit would dominate; the codes are 3184 and 3188, so only
    // the target decides.
    EXPECT_LT(move_order_code(0x31C), move_order_code(0x8000 | (12 << 6) | 29)); // e2f4 after e2e4
}

TEST(Move, SquareText) {
    board_tables_ready();
    struct row {
        const char *text;
        int square;
    };
    // Board cells are 16 apart per row and start at 68, so e3 is 68 + 4 + 2 * 16 = 104. That
    // leaves 0 free to mean unreadable text.
    const row rows[] = {{"a1", 68}, {"h1", 75}, {"e3", 104}, {"a8", 180}, {"h8", 187}, {"i1", 0},  {"a9", 0},
                        {"a0", 0},  {"A1", 0},  {"a", 0},    {"", 0},     {"a1 ", 0},  {"e2e4", 0}};
    for (const row &r : rows) EXPECT_EQ(square_read_text(r.text), r.square) << r.text;
    char buffer[3];
    ASSERT_TRUE(square_write_text(SQ_H8, buffer, 3));
    EXPECT_STREQ(buffer, "h8");
    EXPECT_FALSE(square_write_text(SQ_H8, buffer, 2));
}

// Reading uses the board only to choose the move kind, not to test legality: e1g1 is accepted from
// the start position with f1 and g1 occupied.
TEST(Move, ReadText) {
    struct row {
        const char *fen;
        const char *text;
        int value;
    };
    const char *e5 = "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 1";
    const row rows[] = {
        {START_FEN, "e2e4", 0x31C},
        {START_FEN, "e1g1", 0x4106},                      // king on e1: castling kind
        {"4k3/8/8/8/8/8/8/3K4 w - - 0 1", "e1g1", 0x106}, // no king on e1
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1f1", 0x105}, // one column is a plain king move
        {START_FEN, "e8c8", 0x4000 | (60 << 6) | 58},
        {START_FEN, "e7e8q", 0xB000 | (52 << 6) | 60},
        {START_FEN, "e7e8n", 0x8000 | (52 << 6) | 60},
        {START_FEN, "b2a1n", 0x8000 | (9 << 6) | 0},
        {START_FEN, "e7e8Q", MOVE_NONE},
        {START_FEN, "e7e8k", MOVE_NONE},
        {START_FEN, "e7e8qq", 0xB000 | (52 << 6) | 60}, // characters after the fifth are ignored
        {e5, "e5f6", MOVE_EN_PASSANT | (36 << 6) | 45},
        {e5, "e5d6", (36 << 6) | 43}, // d6 is not the en-passant square
        {START_FEN, "i2i4", MOVE_NONE},
        {START_FEN, "e0e1", MOVE_NONE},
        {START_FEN, "e2", MOVE_NONE},
        {START_FEN, "e2e", MOVE_NONE},
        {START_FEN, "", MOVE_NONE},
        {START_FEN, "e2e4 ", MOVE_NONE}, // a blank fifth character is no promotion letter
    };
    for (const row &r : rows) {
        test_board t(r.fen);
        EXPECT_EQ(move_read_text(r.text, &t.b), r.value) << r.text;
    }
}

TEST(Move, WriteText) {
    board_tables_ready();
    struct row {
        move m;
        const char *text;
    };
    // Castling and en passant are written as plain origin and target; only promotions add a
    // letter.
    const row rows[] = {
        {0x31C, "e2e4"},
        {0x4106, "e1g1"},
        {MOVE_EN_PASSANT | (36 << 6) | 43, "e5d6"},
        {0xB000 | (52 << 6) | 60, "e7e8q"},
        {0x9000 | (52 << 6) | 60, "e7e8b"},
        {0x8000 | (9 << 6) | 0, "b2a1n"},
        {0xA000 | (9 << 6) | 0, "b2a1r"},
        {MOVE_NULL, "null"},
        {MOVE_NONE, "a1a1"},
    };
    for (const row &r : rows) {
        char buffer[6];
        ASSERT_TRUE(move_write_text(r.m, buffer, sizeof buffer));
        EXPECT_STREQ(buffer, r.text);
    }
    char small[5] = "####";
    // Five bytes would hold "e2e4" and its terminator, yet the call still refuses, since room for
    // a promotion letter is required whatever the move. On refusal the buffer stays untouched.
    EXPECT_FALSE(move_write_text(0x31C, small, 5));
    EXPECT_STREQ(small, "####");
}
