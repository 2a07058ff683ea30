// Making and taking back moves and null moves, incremental fields against a rebuild, and the
// repetition and fifty-move test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "board_setup.h"

// Plays m, checks the result against a rebuild, takes it back and checks every byte came back.
static void check_play_and_take_back(board *b, move m, const std::string &context) {
    static board before;
    board_copy(&before, b);
    const hash_key predicted = board_key_after(b, m);
    undo_info u;
    board_play_move(b, m, &u);
    EXPECT_EQ(board_fault(*b), "") << context << " after " << move_text(m);
    EXPECT_EQ(b->position_key, predicted) << context << " key after " << move_text(m);
    EXPECT_EQ(b->history_len, before.history_len + 1);
    board_take_back(b, m, &u);
    EXPECT_TRUE(same_board(*b, before)) << context << " take-back of " << move_text(m);
}

// A move from or to a king's or rook's home square drops the rights that man carries.
TEST(MakeMove, CastleMaskKeepsTheOtherRights) {
    const struct {
        int square, kept;
    } homes[] = {{SQ_E1, 12}, {SQ_H1, 14}, {SQ_A1, 13}, {SQ_E8, 3}, {SQ_H8, 11}, {SQ_A8, 7}};
    for (int sq = 0; sq < 256; sq++) {
        int kept = 15;
        for (const auto &h : homes)
            if (h.square == sq) kept = h.kept;
        EXPECT_EQ(castle_mask[sq], kept) << sq;
    }
}

TEST(MakeMove, TakeBackRestoresEveryByte) {
    struct row {
        const char *fen;
        const char *move;
    };
    const row rows[] = {
        {START_FEN, "g1f3"},                                                      // quiet
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 5 2", "e4d5"}, // capture
        {START_FEN, "e2e4"},                                                      // double push
        {"rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4"},   // sets en passant
        {"rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "c2c4"},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 1", "e5f6"}, // en passant
        {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "d4e3"},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 1", "g1f3"}, // clears it
        {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 3 1", "e1g1"},            // castling
        {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 3 1", "e1c1"},
        {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 3 1", "e8g8"},
        {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 3 1", "e8c8"},
        {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 3 1", "h1g1"}, // loses a right
        {"r3k2r/8/8/8/8/8/R7/4K2R w Kkq - 0 1", "a2a8"},                // takes a rook home
    };
    for (const row &r : rows) {
        test_board t(r.fen);
        move m = move_read_text(r.move, &t.b);
        std::vector<move> legal = legal_moves(&t.b);
        ASSERT_NE(std::find(legal.begin(), legal.end(), m), legal.end()) << r.fen << " " << r.move;
        check_play_and_take_back(&t.b, m, r.fen);
    }
    // Every promotion piece, quiet and capturing, for both colours.
    const char *white = "r1n1k3/1P6/8/8/8/8/6p1/4K2R w K - 0 1";
    const char *black = "r1n1k3/1P6/8/8/8/8/6p1/4K2R b K - 0 1";
    for (const char *piece : {"n", "b", "r", "q"}) {
        for (const char *squares : {"b7b8", "b7a8", "b7c8"}) {
            test_board t(white);
            std::string text = std::string(squares) + piece;
            check_play_and_take_back(&t.b, move_read_text(text.c_str(), &t.b), text);
        }
        for (const char *squares : {"g2g1", "g2h1"}) {
            test_board t(black);
            std::string text = std::string(squares) + piece;
            check_play_and_take_back(&t.b, move_read_text(text.c_str(), &t.b), text);
        }
    }
}

TEST(MakeMove, NullMoveAndItsTakeBack) {
    for (const char *fen : {START_FEN, "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 7 1"}) {
        test_board t(fen);
        board before;
        board_copy(&before, &t.b);
        undo_info u;
        board_play_null(&t.b, &u);
        EXPECT_EQ(t.b.side_to_move, BLACK);
        EXPECT_EQ(t.b.en_passant, 0);
        EXPECT_EQ(t.b.halfmove_clock, 0);
        EXPECT_EQ(t.b.history_len, before.history_len + 1);
        EXPECT_EQ(t.b.key_history[before.history_len], before.position_key);
        EXPECT_EQ(board_fault(t.b), "") << fen;
        board_take_back_null(&t.b, &u);
        EXPECT_TRUE(same_board(t.b, before)) << fen;
    }
}

TEST(MakeMove, FieldsAfterKnownMoves) {
    test_board t;
    const hash_key start_key = t.b.position_key;
    play_text(&t.b, "e2e4");
    EXPECT_EQ(t.b.en_passant, 0);
    EXPECT_EQ(t.b.halfmove_clock, 0);
    EXPECT_EQ(t.b.history_len, 1);
    EXPECT_EQ(t.b.key_history[0], start_key);

    play_text(&t.b, "d7d5 e4e5 f7f5");
    EXPECT_EQ(t.b.en_passant, square_named("f6"));
    play_text(&t.b, "e5f6");
    EXPECT_EQ(t.b.cell[square_named("f5")], EMPTY);
    EXPECT_EQ(t.b.cell[square_named("f6")], WHITE_PAWN);
    EXPECT_EQ(t.b.halfmove_clock, 0);
    EXPECT_EQ(t.b.pawn_count[BLACK], 7);

    test_board c("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 3 1");
    int rook_slot = c.b.list_slot[SQ_H1];
    play_text(&c.b, "e1g1");
    EXPECT_EQ(c.b.cell[SQ_G1], WHITE_KING);
    EXPECT_EQ(c.b.cell[SQ_F1], WHITE_ROOK);
    EXPECT_EQ(c.b.cell[SQ_H1] | c.b.cell[SQ_E1], EMPTY);
    EXPECT_EQ(c.b.castling, 12);
    EXPECT_EQ(c.b.halfmove_clock, 4);
    EXPECT_EQ(c.b.list_slot[SQ_F1], rook_slot);

    test_board r("r3k2r/8/8/8/8/8/R7/4K2R w Kkq - 0 1");
    play_text(&r.b, "a2a8");
    EXPECT_EQ(r.b.castling, 1 | 4);

    test_board p("1n2k2r/P7/8/8/8/8/8/R3K2R w KQk - 0 1");
    play_text(&p.b, "a7b8q");
    EXPECT_EQ(piece_list_of(p.b, WHITE), squares({"e1", "b8", "a1", "h1"}));
    EXPECT_EQ(piece_list_of(p.b, BLACK), squares({"e8", "h8"}));
    EXPECT_EQ(p.b.pawn_count[WHITE], 0);
    EXPECT_EQ(p.b.material_key, material_key_compute(&p.b));
    EXPECT_EQ(board_fault(p.b), "");
}

// Real and composed games: every move must be legal, and after each one the incremental fields
// must equal a rebuild and a take-back must restore the board.
TEST(MakeMove, ScriptedGamesStayConsistent) {
    struct game {
        const char *fen;
        const char *moves;
    };
    const game games[] = {
        // Morphy's opera game: captures, queen-side castling, mate.
        {START_FEN, "e2e4 e7e5 g1f3 d7d6 d2d4 c8g4 d4e5 g4f3 d1f3 d6e5 f1c4 g8f6 f3b3 d8e7 b1c3 c7c6 c1g5 "
                    "b7b5 c3b5 c6b5 c4b5 b8d7 e1c1 a8d8 d1d7 d8d7 h1d1 e7e6 b5d7 f6d7 b3b8 d7b8 d1d8"},
        // The immortal game: king moves lose the rights, a rook taken on its home square.
        {START_FEN, "e2e4 e7e5 f2f4 e5f4 f1c4 d8h4 e1f1 b7b5 c4b5 g8f6 g1f3 h4h6 d2d3 f6h5 f3h4 h6g5 h4f5 "
                    "c7c6 g2g4 h5f6 h1g1 c6b5 h2h4 g5g6 h4h5 g6g5 d1f3 f6g8 c1f4 g5f6 b1c3 f8c5 c3d5 f6b2 "
                    "f4d6 c5g1 e4e5 b2a1 f1e2 b8a6 f5g7 e8d8 f3f6 g8f6 d6e7"},
        // Both en-passant captures, both castlings, promotions with and without capture.
        {"4k2r/1P6/8/3pP3/2p5/8/1P4p1/R3K2R w KQk d6 0 1",
         "e5d6 e8g8 e1c1 g2h1q d1h1 g8g7 b2b4 c4b3 b7b8n b3b2 c1b2 f8f2 b2c3 f2f1 h1f1 g7g6 d6d7 g6g5 "
         "d7d8r g5g4 b8c6 g4g3 f1f8 g3g2"},
    };
    for (const game &g : games) {
        test_board t(g.fen);
        std::string moves = g.moves;
        size_t i = 0;
        while (i < moves.size()) {
            size_t end = std::min(moves.find(' ', i), moves.size());
            std::string word = moves.substr(i, end - i);
            i = end + 1;
            move m = move_read_text(word.c_str(), &t.b);
            std::vector<move> legal = legal_moves(&t.b);
            ASSERT_NE(std::find(legal.begin(), legal.end(), m), legal.end()) << word;
            check_play_and_take_back(&t.b, m, word);
            undo_info u;
            board_play_move(&t.b, m, &u);
            ASSERT_EQ(board_fault(t.b), "") << word;
        }
    }
}

// Random legal play from every position of the perft file, with a fixed seed: every legal move
// of every position reached is played, checked against a rebuild and taken back.
TEST(MakeMove, RandomPlayStaysConsistent) {
    std::FILE *f = std::fopen(VEXA_TEST_DATA "/perft.txt", "r");
    ASSERT_NE(f, nullptr);
    char line[512];
    unsigned seed = 12345;
    int positions = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (line[0] == '#' || line[0] == '\n') continue;
        std::string fen(line, std::strcspn(line, ";"));
        test_board t(fen.c_str());
        positions++;
        for (int ply = 0; ply < 120; ply++) {
            std::vector<move> legal = legal_moves(&t.b);
            if (legal.empty()) break;
            for (move m : legal) check_play_and_take_back(&t.b, m, fen);
            if (testing::Test::HasFailure()) break;
            seed = seed * 1103515245u + 12345u;
            undo_info u;
            if ((seed >> 16) % 16 == 0 &&
                !square_attacked_by(&t.b, t.b.piece_list[t.b.side_to_move][0], t.b.side_to_move ^ 1)) {
                board_play_null(&t.b, &u);
            } else {
                board_play_move(&t.b, legal[(seed >> 16) % legal.size()], &u);
            }
            ASSERT_EQ(board_fault(t.b), "") << fen << " ply " << ply;
        }
    }
    std::fclose(f);
    EXPECT_GT(positions, 0);
}

TEST(MakeMove, RepetitionAndFiftyMoves) {
    test_board t;
    play_text(&t.b, "g1f3 g8f6 f3g1");
    EXPECT_FALSE(position_is_drawn(&t.b));
    play_text(&t.b, "f6g8");
    EXPECT_TRUE(position_is_drawn(&t.b)); // the start position recurs four plies later
    play_text(&t.b, "e2e4");
    EXPECT_FALSE(position_is_drawn(&t.b));

    struct row {
        const char *fen;
        bool drawn;
    };
    const row rows[] = {
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 100 1", false}, // mated on the hundredth ply
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 101 1", true},
        {"R5k1/5pp1/8/8/8/8/8/6K1 b - - 100 1", true}, // in check with a reply
        {"6k1/5ppp/8/8/8/8/8/R5K1 b - - 100 1", true}, // not in check
        {"6k1/5ppp/8/8/8/8/8/R5K1 b - - 99 1", false},
        {"6k1/5ppp/8/8/8/8/8/R5K1 b - - 10 1", false}, // the clock's empty slots never match
        {"6k1/5ppp/8/8/8/8/8/R5K1 b - - 9999999 1", true},
    };
    for (const row &r : rows) {
        test_board p(r.fen);
        EXPECT_EQ(position_is_drawn(&p.b), r.drawn) << r.fen;
    }
}

TEST(MakeMove, RepetitionDoesNotLookAcrossANullMove) {
    test_board t;
    undo_info u1, u2;
    play_text(&t.b, "g1f3 g8f6");
    board_play_null(&t.b, &u1);
    board_play_null(&t.b, &u2);
    play_text(&t.b, "f3g1 f6g8"); // the start position, six plies after it stood
    EXPECT_FALSE(position_is_drawn(&t.b));
    play_text(&t.b, "g1f3");
    EXPECT_FALSE(position_is_drawn(&t.b));
    play_text(&t.b, "g8f6"); // four plies past the null moves: the position after them recurs
    EXPECT_TRUE(position_is_drawn(&t.b));
}

// A game far longer than the key history: nothing is written past it, and the draw test still
// finds a repetition right after the clock was reset.
TEST(MakeMove, GamesLongerThanTheKeyHistory) {
    for (const char *fen : {START_FEN, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 9999999 1"}) {
        test_board t(fen);
        const int clock = t.b.halfmove_clock;
        for (int i = 0; i < 2500; i++) play_text(&t.b, "g1f3 g8f6 f3g1 f6g8");
        EXPECT_EQ(t.b.halfmove_clock, clock + 10000);
        EXPECT_TRUE(position_is_drawn(&t.b));
        play_text(&t.b, "e2e4");
        const char *cycle[] = {"g8f6", "g1f3", "f6g8", "f3g1"};
        for (int i = 0; i < 4; i++) {
            EXPECT_FALSE(position_is_drawn(&t.b)) << i;
            play_text(&t.b, cycle[i]);
        }
        EXPECT_TRUE(position_is_drawn(&t.b));
        EXPECT_EQ(board_fault(t.b), "");
    }
}

// Taking moves back after the history wrapped gives the board that never played them, with the
// same recent keys (the draw test reads at most the last 99).
TEST(MakeMove, TakeBackAfterTheHistoryWrapped) {
    const char *cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    test_board longer, shorter;
    std::vector<std::pair<move, undo_info>> played;
    for (int i = 0; i < 5000; i++) {
        move m = move_read_text(cycle[i % 4], &longer.b);
        undo_info u;
        board_play_move(&longer.b, m, &u);
        played.push_back({m, u});
        if (i < 4798) play_text(&shorter.b, cycle[i % 4]);
    }
    while (played.size() > 4798) {
        board_take_back(&longer.b, played.back().first, &played.back().second);
        played.pop_back();
    }
    EXPECT_EQ(std::memcmp(&longer.b, &shorter.b, offsetof(board, key_history)), 0);
    for (int d = 1; d <= 100; d++) {
        int slot = (longer.b.history_len - d) & (HISTORY_SIZE - 1);
        ASSERT_EQ(longer.b.key_history[slot], shorter.b.key_history[slot]) << d;
    }
    EXPECT_EQ(position_is_drawn(&longer.b), position_is_drawn(&shorter.b));
}
