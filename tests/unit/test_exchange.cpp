// Static exchange values.
#include <gtest/gtest.h>

#include "movegen_support.h"

TEST(Exchange, Values) {
    struct row {
        const char *fen, *move;
        int value;
    };
    const row rows[] = {
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 325},         // pawn takes an undefended knight
        {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", -900},       // queen takes a pawn defended by a pawn
        {"3qk3/8/8/3r4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 500},       // the queen does not recapture
        {"3qk3/8/8/3r4/8/8/3R4/4K3 w - - 0 1", "d2d5", 0},          // ... unless nothing stands behind
        {"4k3/8/8/8/3p4/8/8/1N2K3 w - - 0 1", "b1c3", -325},        // quiet move onto a pawn's square
        {"4k3/8/8/8/3p4/8/8/1N2K3 w - - 0 1", "b1a3", 0},           // quiet move onto a free square
        {"3rk3/8/8/3n4/8/8/B7/4K3 w - - 0 1", "a2d5", 0},           // the rook recaptures
        {"3rk3/8/8/3n4/8/1B6/Q7/4K3 w - - 0 1", "b3d5", 325},       // the queen behind joins
        {"r3k3/1Pn5/8/8/8/8/8/4K3 w - - 0 1", "b7a8q", 400},        // promotion on a defended square
        {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8q", 1400},        // promotion, nothing recaptures
        {"r3k3/1Pn5/8/8/8/8/8/4K3 w - - 0 1", "b7a8n", 400},        // 500 + 225 - 325 for the new knight
        {"4k3/8/8/8/8/2p5/3p4/4K3 w - - 0 1", "e1d2", 100 - 10000}, // the king takes a defended man
        {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", "e1d2", 100},           // ... an undefended one
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},         // en passant
        {"8/4k3/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0},           // the king recaptures
        {"8/4k3/8/3pP3/8/8/8/3RK3 w - d6 0 1", "e5d6", 100},        // the rook behind the captured pawn
        {"2B1k3/1P6/3n4/8/8/8/8/4K3 b - - 0 1", "d6c8", -900},      // the recapturing pawn promotes
        {"2Bk4/1P6/3n4/8/8/8/8/4K3 b - - 0 1", "d6c8", 100},        // ... and the king takes the queen
        {"3r3k/1nP5/8/8/8/8/8/3R2K1 w - - 0 1", "d1d8", 500},       // a pawn taking back later promotes too
        {"7k/2B5/3b4/5Q2/8/4bP2/8/K7 w - - 0 1", "f3f4", 0},        // d6, listed last, goes first: c7 joins
        {"7k/8/2p5/3pK3/8/8/8/3R4 w - - 0 1", "e5d5", 100 - 10000}, // the king's own rook does not help it
    };
    for (const row &r : rows) {
        gen_board g(r.fen);
        move m = text_move(&g.b, r.move);
        ASSERT_TRUE(move_is_playable(m, &g.b)) << r.fen << " " << r.move;
        EXPECT_EQ(exchange_eval(m, &g.b), r.value) << r.fen << " " << r.move;
    }
}

TEST(Exchange, TableOfValues) {
    movegen_tables_ready();
    EXPECT_EQ(exchange_value[EMPTY], 0);
    EXPECT_EQ(exchange_value[EDGE], 0);
    EXPECT_EQ(exchange_value[WHITE_PAWN], 100);
    EXPECT_EQ(exchange_value[BLACK_KNIGHT], 325);
    EXPECT_EQ(exchange_value[WHITE_BISHOP], 325);
    EXPECT_EQ(exchange_value[BLACK_ROOK], 500);
    EXPECT_EQ(exchange_value[WHITE_QUEEN], 1000);
    EXPECT_EQ(exchange_value[BLACK_KING], 10000);
    EXPECT_EQ(exchange_value[3], -1);
    EXPECT_EQ(exchange_value[255], -1);
}

// Sixteen attackers and x-rays of one colour on one square fit the attacker list.
TEST(Exchange, CrowdedSquare) {
    // White: the king and fifteen men bearing on d5 directly or from behind; a black knight defends.
    const char *fen = "7k/3Q4/2QQQN2/QQQpQQQ1/1nQQQ3/3Q4/8/7K w - - 0 1";
    gen_board g(fen);
    move m = text_move(&g.b, "c5d5");
    // 100 for the pawn, the queen lost to the knight, the knight taken back by the white knight.
    EXPECT_EQ(exchange_eval(m, &g.b), 100 - (1000 - 325));
}
