// Generation orders of every generator and the move_list operations.
#include <gtest/gtest.h>

#include <algorithm>

#include "movegen_support.h"

namespace {

std::string legal_text(const char *fen) {
    gen_board g(fen);
    move_list list;
    collect_legal_moves(&list, &g.b);
    return list_text(list);
}

} // namespace

TEST(Movegen, OrderOfEachGenerator) {
    enum generator { LEGAL, MOVES, CAPTURES, QUIET, QUIET_CHECKS, EVASIONS, LEGAL_EVASIONS };
    struct row {
        const char *fen;
        generator gen;
        const char *moves;
    };
    const row rows[] = {
        {START_FEN, LEGAL,
         "b1a3 b1c3 g1f3 g1h3 a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 "
         "h2h4"},
        // A pawn on its seventh rank: the capture with promotions first, then the promotion pushes.
        {"7r/6P1/8/8/8/8/8/K6k w - - 0 1", CAPTURES, "g7h8q g7h8n g7h8r g7h8b g7g8q g7g8n g7g8r g7g8b"},
        {"7r/6P1/8/8/8/8/8/K6k w - - 0 1", QUIET, "a1b1 a1a2 a1b2"},
        // Pieces by kind, then pawns (captures lower column first), en passant, castling.
        {"r3k2r/8/8/3pP3/8/2p5/1P6/R3K2R w KQkq d6 0 1", MOVES,
         "e1d1 e1f1 e1d2 e1e2 e1f2 a1b1 a1c1 a1d1 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 h1g1 h1f1 h1h2 h1h3 "
         "h1h4 "
         "h1h5 h1h6 h1h7 h1h8 b2c3 b2b3 b2b4 e5e6 e5d6 e1g1 e1c1"},
        {"r3k2r/8/8/3pP3/8/2p5/1P6/R3K2R w KQkq d6 0 1", CAPTURES, "a1a8 h1h8 b2c3 e5d6"},
        {"r3k2r/8/8/3pP3/8/2p5/1P6/R3K2R w KQkq d6 0 1", QUIET,
         "e1d1 e1f1 e1d2 e1e2 e1f2 a1b1 a1c1 a1d1 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 h1g1 h1f1 h1h2 h1h3 h1h4 "
         "h1h5 "
         "h1h6 h1h7 b2b3 b2b4 e5e6 e1g1 e1c1"},
        // Black pawns: captures towards lower rows, lower column first; promotion order q n r b.
        {"4k3/8/8/8/8/8/1p6/R1N1K3 b - - 0 1", MOVES,
         "e8d7 e8e7 e8f7 e8d8 e8f8 b2a1q b2a1n b2a1r b2a1b b2c1q b2c1n b2c1r b2c1b b2b1q b2b1n b2b1r b2b1b"},
        // Quiet checks: the discovered push, direct knight checks, then the double push onto e4.
        {"8/8/8/1N3k2/8/3P4/4P3/KB6 w - - 0 1", QUIET_CHECKS, "d3d4 b5d4 b5d6 e2e4"},
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", QUIET_CHECKS, "h1f1 h1h8 e1g1"},
        {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", QUIET_CHECKS, "a1d1 a1a8 e1c1"},
        // Double check: king moves only; f1 lies on the rook's line behind the king.
        {"4k3/8/8/8/8/3n4/2B5/r3K3 w - - 0 1", LEGAL, "e1d2 e1e2"},
        {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", LEGAL, "e1d2 e1e2 e1f2"},
        // Interpositions nearest the king first: pawn moves (double push included), then pieces.
        {"k7/8/8/8/r6K/3P4/2P1N3/8 w - - 0 1", LEGAL, "h4g3 h4h3 h4g5 h4h5 e2f4 d3d4 e2d4 c2c4"},
        // A pinned knight neither interposes nor captures the checker.
        {"4r2k/8/8/8/1b2N3/8/8/4K3 w - - 0 1", EVASIONS, "e1d1 e1f1 e1d2 e1e2 e1f2 e4d2 e4c3"},
        {"4r2k/8/8/8/1b2N3/8/8/4K3 w - - 0 1", LEGAL_EVASIONS, "e1d1 e1f1 e1e2 e1f2"},
        {"4k3/8/8/8/7b/3n4/5N2/4K3 w - - 0 1", LEGAL, "e1d1 e1f1 e1d2 e1e2"},
        // The checking pawn that has just advanced two squares can be taken en passant.
        {"8/8/8/5k2/3pP3/8/8/4K3 b - e3 0 1", LEGAL, "f5e4 f5f4 f5g4 f5e5 f5g5 f5e6 f5f6 f5g6 d4e3"},
        // In check the castlings are not generated.
        {"r3k2r/8/8/4q3/8/8/8/R3K2R w KQkq - 0 1", LEGAL, "e1d1 e1f1 e1d2 e1f2"},
        // Promotions out of check; b8 lies on the rook's line behind the king.
        {"2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", LEGAL,
         "c8b7 c8c7 c8d7 e7f8q e7f8n e7f8r e7f8b e7e8q e7e8n e7e8r e7e8b"},
    };
    for (const row &r : rows) {
        gen_board g(r.fen);
        move_list list;
        checkers ch;
        find_king_checkers(&ch, &g.b);
        switch (r.gen) {
        case LEGAL:
            collect_legal_moves(&list, &g.b);
            break;
        case MOVES:
            collect_moves(&list, &g.b);
            break;
        case CAPTURES:
            collect_captures(&list, &g.b);
            break;
        case QUIET:
            collect_quiet_moves(&list, &g.b);
            break;
        case QUIET_CHECKS:
            collect_quiet_checks(&list, &g.b);
            break;
        case EVASIONS:
            collect_evasions(&list, &g.b, &ch);
            break;
        case LEGAL_EVASIONS:
            collect_legal_evasions(&list, &g.b, &ch);
            break;
        }
        EXPECT_EQ(list_text(list), r.moves) << r.fen << " generator " << r.gen;
    }
}

// Positions set up from FEN that a game cannot reach, where the replies to check must
// still be exactly the legal moves.
TEST(Movegen, EvasionsInPositionsOnlyFenReaches) {
    struct row {
        const char *fen, *moves;
    };
    const row rows[] = {
        // Three checkers: the step away from the third one is refused too.
        {"4r2k/8/8/8/r3K3/8/8/1b6 w - - 0 1", "e4f3 e4d5"},
        // Taking the checking pawn en passant would open the bishop's diagonal onto the king.
        {"4k3/b7/8/1Pp5/3K4/8/8/8 w - c6 0 1", "d4c3 d4d3 d4e3 d4c4 d4e4 d4d5 d4e5"},
    };
    for (const row &r : rows) {
        EXPECT_EQ(legal_text(r.fen), r.moves) << r.fen;
        gen_board g(r.fen);
        checkers ch;
        find_king_checkers(&ch, &g.b);
        EXPECT_TRUE(evasion_exists(&g.b, &ch)) << r.fen;
    }
}

TEST(Movegen, EvasionExists) {
    struct row {
        const char *fen;
        bool exists;
    };
    const row rows[] = {
        {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", true},
        {"R5k1/5ppp/8/8/8/8/8/4K3 b - - 0 1", false},  // back-rank mate
        {"6rk/5Npp/8/8/8/8/8/4K3 b - - 0 1", false},   // smothered mate
        {"6rk/5Npp/8/8/8/8/8/4K2R b - - 0 1", false},  // still smothered
        {"R5k1/5ppp/8/2b5/8/8/8/4K3 b - - 0 1", true}, // the bishop interposes on f8
        {"R5k1/5p1p/6p1/8/8/8/8/4K3 b - - 0 1", true}, // the king escapes to g7
        {"8/8/8/8/8/4k3/4q3/4K3 w - - 0 1", false},    // the queen is defended
        {"4k3/b7/8/1Pp5/3K4/8/8/8 w - c6 0 1", true},
    };
    for (const row &r : rows) {
        gen_board g(r.fen);
        checkers ch;
        find_king_checkers(&ch, &g.b);
        ASSERT_GT(ch.count, 0) << r.fen;
        SCOPED_TRACE(r.fen);
        EXPECT_EQ(evasion_exists(&g.b, &ch), r.exists) << r.fen;
        move_list list;
        collect_legal_evasions(&list, &g.b, &ch);
        EXPECT_EQ(list.size > 0, r.exists) << r.fen;
    }
}

// A king and fifteen queens spread for the most moves: no move may be lost.
TEST(Movegen, CrowdedListKeepsEveryMove) {
    const char *fen = "2QQ1Knk/Q4Qpp/2Q4Q/4Q3/1Q4Q1/3Q4/Q4Q2/2QQ3Q w - - 0 1";
    gen_board g(fen);
    // Count by walking every ray on the board directly.
    int expected = 0;
    for (int i = 0; i < 64; i++) {
        int from = square_from_64[i], x = g.b.cell[from];
        if (!(x & FLAG_WHITE)) continue;
        for (const int32_t *st = piece_steps[x]; *st; st++) {
            for (int t = from + *st; g.b.cell[t] != EDGE && !(g.b.cell[t] & FLAG_WHITE); t += *st) {
                expected++;
                if (g.b.cell[t] != EMPTY || (x & FLAG_KING)) break;
            }
        }
    }
    move_list list, captures, quiet;
    collect_moves(&list, &g.b);
    collect_captures(&captures, &g.b);
    collect_quiet_moves(&quiet, &g.b);
    EXPECT_EQ(list.size, 242);
    EXPECT_EQ(list.size, expected);
    EXPECT_EQ(captures.size + quiet.size, list.size);
    int legal = 0;
    for (int i = 0; i < list.size; i++) {
        undo_info undo;
        board_play_move(&g.b, list.move[i], &undo);
        legal += position_is_legal(&g.b);
        board_take_back(&g.b, list.move[i], &undo);
    }
    move_list legal_list;
    collect_legal_moves(&legal_list, &g.b);
    EXPECT_EQ(legal_list.size, legal);
}

TEST(Movegen, ListOperations) {
    gen_board g;
    move_list list;
    list.size = 0;
    for (const char *text : {"e2e4", "d2d4", "b1c3"}) list.move[list.size++] = text_move(&g.b, text);
    move_list_rank_by_move(&list);
    move_list_sort(&list);
    EXPECT_EQ(list_text(list), "b1c3 d2d4 e2e4");

    // Sorting is stable: equal values keep their order.
    list.size = 0;
    const char *texts[] = {"a2a3", "b2b3", "c2c3", "d2d3", "e2e3"};
    const int16_t values[] = {5, 7, 5, 7, -3};
    for (int i = 0; i < 5; i++) {
        list.move[i] = text_move(&g.b, texts[i]);
        list.value[i] = values[i];
    }
    list.size = 5;
    move_list copy;
    move_list_copy(&copy, &list);
    move_list_sort(&copy);
    EXPECT_EQ(list_text(copy), "b2b3 d2d3 a2a3 c2c3 e2e3");
    EXPECT_EQ(copy.value[0], 7);
    EXPECT_EQ(copy.value[4], -3);

    EXPECT_TRUE(move_list_contains(&list, text_move(&g.b, "c2c3")));
    EXPECT_FALSE(move_list_contains(&list, text_move(&g.b, "c2c4")));

    move_list_remove(&list, 1);
    EXPECT_EQ(list_text(list), "a2a3 c2c3 d2d3 e2e3");
    EXPECT_EQ(list.value[1], 5);
    EXPECT_EQ(list.value[2], 7);

    // The filter keeps the order and the values of the moves it keeps.
    move_list_filter(&list, &g.b, move_takes, false);
    EXPECT_EQ(list.size, 4);
    move_list_filter(
        &list, &g.b, [](move m, const board *) { return (m & 63) < 24; }, true);
    EXPECT_EQ(list_text(list), "a2a3 c2c3 d2d3 e2e3");
    move_list_filter(
        &list, &g.b, [](move m, const board *) { return move_to(m) == square_read_text("d3"); }, false);
    EXPECT_EQ(list_text(list), "a2a3 c2c3 e2e3");
    EXPECT_EQ(list.value[2], -3);
}
