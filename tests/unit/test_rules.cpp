// Legality, check and capture predicates.
#include <gtest/gtest.h>

#include "movegen_support.h"

// Each move here passes move_is_playable first, which tests how the men move but not whether the
// own king is left attacked. That last question is left to move_pseudo_is_legal, so a row with
// legal = false is still a playable move.
TEST(Legality, PseudoLegalMoves) {
    struct row {
        const char *fen, *move;
        bool legal;
    };
    // Rows come in near pairs that differ in one man or one target square, so a failure points at
    // a single rule. With the bishop on b4, the one on d2 may go to c3 or b4 but not to e3; with a
    // rook on b4 the same move to e3 is legal. The pawn on h2 attacks g1 and so forbids castling
    // there.
    const row rows[] = {
        // A bishop pinned on a diagonal moves along it, up to taking the pinner.
        {"4k3/8/8/8/1b6/8/3B4/4K3 w - - 0 1", "d2c3", true},
        {"4k3/8/8/8/1b6/8/3B4/4K3 w - - 0 1", "d2b4", true},
        {"4k3/8/8/8/1b6/8/3B4/4K3 w - - 0 1", "d2e3", false},
        {"4k3/8/8/8/1b6/8/3B4/4K3 w - - 0 1", "d2c1", false},
        {"4k3/8/8/8/1r6/8/3B4/4K3 w - - 0 1", "d2e3", true}, // a rook does not pin on a diagonal
        // Kings never step onto an attacked square; castling tests its destination.
        {"4k3/8/8/8/8/8/8/r3K2R w K - 0 1", "e1f2", true},
        {"4k3/8/8/8/8/8/5p2/4K2R w K - 0 1", "e1d1", true},
        {"4k3/8/8/8/8/8/5p2/4K2R w K - 0 1", "e1e2", true},
        {"4k3/8/8/8/8/8/7p/4K2R w K - 0 1", "e1g1", false},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true},
        // En passant that removes both pawns from the king's rank.
        {"8/8/8/K1pP3r/8/8/8/7k w - c6 0 1", "d5c6", false},
        {"8/8/8/K1pP4/8/8/8/7k w - c6 0 1", "d5c6", true},
        // A pinned pawn may take the pinner.
        {"4k3/8/8/8/8/5b2/4P3/3K4 w - - 0 1", "e2f3", true},
        {"4k3/8/8/8/8/5b2/4P3/3K4 w - - 0 1", "e2e3", false},
    };
    for (const row &r : rows) {
        gen_board g(r.fen);
        move m = text_move(&g.b, r.move);
        // Stops the test if the move is not playable, because the legality answer is only asked
        // for moves that meet this condition.
        ASSERT_TRUE(move_is_playable(m, &g.b)) << r.fen << " " << r.move;
        EXPECT_EQ(move_pseudo_is_legal(m, &g.b), r.legal) << r.fen << " " << r.move;
    }
}

// Checks the test for moves that may not fit the position at all, such as raw 16-bit values. The
// quiet variant accepts a subset: captures, en passant and promotions are playable but not quiet,
// while castling is both.
TEST(Legality, Playable) {
    struct row {
        const char *fen;
        // No 16-bit value is negative, so -1 cannot be mistaken for a move.
        int value; // a raw 16-bit value, or -1 to read `text`
        const char *text;
        bool playable, quiet;
    };
    // Raw values spell out moves whose squares fit but whose kind bits do not. 0x0D3C is 52 << 6 |
    // 60, e7 to e8 with no promotion; 0x106 is 4 << 6 | 6, the king from e1 to g1 without the
    // castling kind 0x4000. The 0xC000 row is an en passant capture from e5 to d6 where the FEN
    // names no such square.
    const row rows[] = {
        {START_FEN, -1, "e2e4", true, true},
        {START_FEN, -1, "g1f3", true, true},
        {START_FEN, -1, "e3e4", false, false},                           // from-square empty
        {START_FEN, -1, "e7e5", false, false},                           // the other side's man
        {START_FEN, -1, "d1d3", false, false},                           // path blocked
        {START_FEN, -1, "b1d2", false, false},                           // own man on the target
        {"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", -1, "e2e4", false, false}, // middle square occupied
        {"4k3/8/8/8/8/3n4/4P3/4K3 w - - 0 1", -1, "e2d3", true, false},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", -1, "e2d3", false, false},   // a pawn only takes diagonally
        {"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", -1, "e2e3", false, false}, // nor pushes onto a man
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", -1, "e7e8q", true, false},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", 0x0D3C, nullptr, false, false}, // e7e8 without promotion kind
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", -1, "e7d8q", false, false},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", -1, "e5d6", true, false},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", 0xC000 | (36 << 6) | 43, nullptr, false, false},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", -1, "e1g1", true, true},
        {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", 0x4000 | (4 << 6) | 6, nullptr, false, false}, // no right
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", 0x106, nullptr, false, false}, // king two squares, plain kind
        {START_FEN, MOVE_NONE, nullptr, false, false},
        {START_FEN, MOVE_NULL, nullptr, false, false},
        {START_FEN, 0x31C | 0x1000, nullptr, false, false}, // e2e4 with stray promotion bits
        {START_FEN, 0x31C | 0x3000, nullptr, false, false},
    };
    for (const row &r : rows) {
        gen_board g(r.fen);
        move m = r.value >= 0 ? static_cast<move>(r.value) : text_move(&g.b, r.text);
        // Unplayable moves are results under test here, so both predicates are asked in every row.
        // The move is printed in hexadecimal to match the raw values in the table.
        EXPECT_EQ(move_is_playable(m, &g.b), r.playable) << r.fen << " " << std::hex << m;
        EXPECT_EQ(move_is_playable_quiet(m, &g.b), r.quiet) << r.fen << " " << std::hex << m;
    }
}

// Asks whether a move gives check while the board still stands before it, so the predicate has to
// account for the squares the move empties and fills.
TEST(Legality, ChecksKing) {
    struct row {
        const char *fen, *move;
        bool check;
    };
    // Castling checks with the rook: after e1g1 it stands on f1 and faces a king on f8. In the en
    // passant row it is the captured pawn leaving d4 that clears the line from c5 to f2. The
    // bishop moves from e2 uncover the queen on e1, unless a pawn on e7 still blocks the file.
    const row rows[] = {
        {"8/4P1k1/8/8/8/8/8/K7 w - - 0 1", "e7e8n", true}, // a knight promotion forks the king
        {"8/4P1k1/8/8/8/8/8/K7 w - - 0 1", "e7e8q", false},
        {"6k1/4P3/8/8/8/8/8/K7 w - - 0 1", "e7e8q", true},
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", false},
        {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", true},
        {"8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", "c4d3", true}, // en passant opens the bishop's line
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", true},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a7", false},
        {"4k3/8/8/8/8/8/4N3/4RK2 w - - 0 1", "e2c3", true}, // discovered
        {"4k3/8/8/8/8/8/4B3/4QK2 w - - 0 1", "e2a6", true}, // discovered by leaving the file
        {"4k3/8/8/8/8/8/4B3/4QK2 w - - 0 1", "e2b5", true}, // direct and discovered
        {"4k3/4p3/8/8/8/8/4B3/4QK2 w - - 0 1", "e2a6", false},
        {"4k3/8/8/8/8/4P3/8/4RK2 w - - 0 1", "e3e4", false}, // the pawn stays on the file
        {"4k3/8/8/8/8/8/3P4/4K3 w - - 0 1", "d2d4", false},
        {"4k3/8/8/8/8/5P2/8/4K3 w - - 0 1", "f3f4", false},
        {"8/8/4k3/8/8/5P2/8/4K3 w - - 0 1", "f3f4", false},
        {"8/8/4k3/8/5P2/8/8/4K3 w - - 0 1", "f4f5", true},
        {"4k3/8/8/8/8/8/8/4KB2 w - - 0 1", "f1b5", true},
    };
    for (const row &r : rows) {
        gen_board g(r.fen);
        move m = text_move(&g.b, r.move);
        ASSERT_TRUE(move_is_playable(m, &g.b)) << r.fen << " " << r.move;
        EXPECT_EQ(move_checks_king(m, &g.b), r.check) << r.fen << " " << r.move;
    }
}

// Shows how the predicates overlap: a move is forcing if it takes something or promotes, so a7a8q
// is forcing without a victim. Promotion to a rook, bishop or knight counts as minor, with or
// without a capture.
TEST(Legality, CapturePredicates) {
    struct row {
        const char *fen, *move;
        bool takes, forcing, minor;
        int victim;
    };
    // For en passant the victim is the pawn beside the mover, although the target square is empty.
    // Where nothing is taken the victim is EMPTY, so takes and victim have to agree.
    const row rows[] = {
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", true, true, false, BLACK_PAWN},
        {"4k3/8/8/4Pp2/8/8/8/4K3 w - f6 0 1", "e5f6", true, true, false, BLACK_PAWN},
        {"4k3/8/8/8/4pP2/8/8/4K3 b - f3 0 1", "e4f3", true, true, false, WHITE_PAWN},
        {"3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8q", true, true, false, BLACK_ROOK},
        {"3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8n", true, true, true, BLACK_ROOK},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", false, true, false, EMPTY},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8r", false, true, true, EMPTY},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8b", false, true, true, EMPTY},
        {START_FEN, "e2e4", false, false, false, EMPTY},
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", true, true, false, BLACK_KNIGHT},
    };
    for (const row &r : rows) {
        gen_board g(r.fen);
        move m = text_move(&g.b, r.move);
        EXPECT_EQ(move_takes(m, &g.b), r.takes) << r.fen << " " << r.move;
        EXPECT_EQ(move_is_forcing(m, &g.b), r.forcing) << r.fen << " " << r.move;
        // Takes no board, so the answer comes from the move's own bits.
        EXPECT_EQ(move_is_minor_promotion(m), r.minor) << r.fen << " " << r.move;
        EXPECT_EQ(move_victim(m, &g.b), r.victim) << r.fen << " " << r.move;
    }
}

TEST(Legality, PositionPredicates) {
    struct row {
        const char *fen;
        bool check, mated, stalemated;
    };
    // Mate needs check and stalemate needs its absence, so no row has both. In the last row the
    // knights on c3 and c4 cover a2 and b2, and the knight on b1 is pinned by the rook on h1,
    // which leaves White without a legal move.
    const row rows[] = {
        {START_FEN, false, false, false},
        {"R5k1/5ppp/8/8/8/8/8/4K3 b - - 0 1", true, true, false},
        {"7k/5Q2/8/8/8/8/8/4K3 b - - 0 1", false, false, true},
        {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", false, false, true},
        {"K1k5/8/P7/8/8/8/8/8 w - - 0 1", false, false, false},
        {"8/8/8/8/8/4k3/4q3/4K3 w - - 0 1", true, true, false},
        {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", true, false, false},
        // A pinned man does not count: its moves are all illegal.
        {"7k/8/8/8/2n5/2n5/8/KN5r w - - 0 1", false, false, true},
    };
    for (const row &r : rows) {
        gen_board g(r.fen);
        EXPECT_EQ(side_in_check(&g.b), r.check) << r.fen;
        EXPECT_EQ(side_is_mated(&g.b), r.mated) << r.fen;
        EXPECT_EQ(side_is_stalemated(&g.b), r.stalemated) << r.fen;
        // Mate and stalemate are still legal positions, so this holds for every row.
        EXPECT_TRUE(position_is_legal(&g.b)) << r.fen;
    }
}
