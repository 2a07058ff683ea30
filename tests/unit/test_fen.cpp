// FEN reading (every rejection with its index, lenient castling and en-passant fields) and writing.
#include <gtest/gtest.h>

#include <string>

#include "board_setup.h"

using FenDeathTest = testing::Test;

TEST(FenDeathTest, RejectionsNameTheOffendingIndex) {
    const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"; // 43 characters
    struct row {
        std::string fen;
        int pos;
    };
    const row rows[] = {
        {"", 0},                                  // NUL is no piece letter
        {"9/8/8/8/8/8/8/8 w - - 0 1", 0},         // 9 is no digit here
        {"0/8/8/8/8/8/8/8 w - - 0 1", 0},         // nor is 0
        {"rnbq", 4},                              // text ends inside the placement
        {"8/8/8/8/8/8/8/8", 15},                  // nothing after the placement
        {"PPPPPPPPP/8/8/8/8/8/8/8 w - - 0 1", 8}, // ninth letter where '/' belongs
        {"r8/8/8/8/8/8/8/8 w - - 0 1", 1},        // run longer than the files left
        {"rnbqkbnr pppppppp/8", 8},               // rank not closed by '/'
        {"rnbqxbnr/pppppppp/8", 4},               // unknown letter
        {start + "/8 w - - 0 1", 43},             // a ninth rank
        {start + " x KQkq - 0 1", 44},            // side letter
        {start + "  w KQkq - 0 1", 44},
        {start + " w", 45}, // no space after the side
        {start + " wKQkq - 0 1", 45},
        {start + " w QK - 0 1", 47}, // letters out of order
        {start + " w KK - 0 1", 47}, // repeated letter
        {start + " w KQkqK - 0 1", 50},
        {start + " w a - 0 1", 46},     // file letter in the castling field
        {start + " w -x - 0 1", 47},    // '-' not followed by a space
        {start + " w KQkq", 50},        // ends after the castling field
        {start + " w KQkq ", 51},       // empty en-passant field
        {start + " w KQkq i6 0 1", 51}, // not a file letter
        {start + " w KQkq e3 0 1", 52}, // wrong rank for White to move
        {start + " b KQkq e6 0 1", 52}, // wrong rank for Black to move
        {start + " w KQkq e 0 1", 52},
    };
    board_tables_ready();
    for (const row &r : rows) {
        board b;
        std::string expected = "^board_from_fen\\(\\): bad FEN \\(pos=" + std::to_string(r.pos) + "\\)\n$";
        EXPECT_EXIT(board_from_fen(&b, r.fen.c_str()), testing::ExitedWithCode(1), expected) << r.fen;
    }
}

TEST(Fen, StartPosition) {
    test_board t;
    EXPECT_EQ(t.b.side_to_move, WHITE);
    EXPECT_EQ(t.b.castling, 15);
    EXPECT_EQ(t.b.en_passant, 0);
    EXPECT_EQ(t.b.halfmove_clock, 0);
    EXPECT_EQ(t.b.history_len, 0);
    EXPECT_EQ(t.b.cell[SQ_E1], WHITE_KING);
    EXPECT_EQ(t.b.cell[SQ_D8], BLACK_QUEEN);
    EXPECT_EQ(t.b.cell[square_read_text("e4")], EMPTY);
}

TEST(Fen, CastlingLettersNeedKingAndRookAtHome) {
    struct row {
        const char *fen;
        int castling;
    };
    const row rows[] = {
        {"r3k2r/8/8/8/8/8/8/R3K3 w Kk - 0 1", 4}, // white rook missing from h1
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 15},
        {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", 12}, // white king off e1
        {"1r2k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 7}, // black rook off a8
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qq - 0 1", 10},
        {"r3k2r/8/8/8/8/8/8/R3K2R w  - 0 1", 0}, // an empty field is accepted
    };
    for (const row &r : rows) {
        test_board t(r.fen);
        EXPECT_EQ(t.b.castling, r.castling) << r.fen;
    }
}

TEST(Fen, EnPassantKeptOnlyWhenAPawnCanTake) {
    struct row {
        const char *fen;
        const char *square; // expected en_passant, "" for 0
    };
    const row rows[] = {
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", ""},
        {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "e3"},
        {"rnbqkbnr/pppp1ppp/8/8/4Pp2/8/PPPP2PP/RNBQKBNR b KQkq e3 0 1", "e3"},
        {"rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR b KQkq e3 0 1", ""},    // no white pawn passed e3
        {"rnbqkbnr/ppp1pppp/8/8/3pP3/4N3/PPPP1PPP/R1BQKBNR b KQkq e3 0 1", ""}, // e3 occupied
        {"rnbqkbnr/pp1ppppp/8/2pP4/8/8/PPP1PPPP/RNBQKBNR w KQkq c6 0 1", "c6"},
        {"rnbqkbnr/pp1ppppp/8/P1p5/8/8/1PPPPPPP/RNBQKBNR w KQkq c6 0 1", ""}, // a5 is not beside c5
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq a6 0 1", ""},
    };
    for (const row &r : rows) {
        test_board t(r.fen);
        EXPECT_EQ(t.b.en_passant, *r.square ? square_read_text(r.square) : 0) << r.fen;
    }
    EXPECT_EQ(square_read_text("e3"), 104);
}

TEST(Fen, HalfMoveClock) {
    struct row {
        const char *tail;
        int clock;
    };
    const row rows[] = {
        {"", 0},
        {" ", 0},
        {" 37 1", 37},
        {" 37", 37},
        {" 012 1", 12},
        {" x 1", 0},
        {"  5 1", 0},
        {" 7x", 7},
        {" 2147483648 1", HALFMOVE_CLOCK_MAX},
        {" 99999999999999999999999999999999 1", HALFMOVE_CLOCK_MAX},
    };
    for (const row &r : rows) {
        std::string fen = std::string("4k3/8/8/8/8/8/8/4K3 w - -") + r.tail;
        test_board t(fen.c_str());
        EXPECT_EQ(t.b.halfmove_clock, r.clock) << fen;
    }
    test_board t("4k3/8/8/8/8/8/8/4K3 w - - 37 1");
    EXPECT_EQ(t.b.history_len, 37);
}

TEST(Fen, SideToMoveMayBeInCheck) {
    test_board t("4k3/8/8/8/8/8/8/4R1K1 b - - 0 1");
    EXPECT_EQ(t.b.side_to_move, BLACK);
}

TEST(Fen, PieceLetters) {
    board_tables_ready();
    const char *letters = "PpNnBbRrQqKk";
    for (int k = 0; k < 12; k++) {
        EXPECT_EQ(piece_from_letter(letters[k]), kind12_to_piece[k]);
        EXPECT_EQ(piece_to_letter(kind12_to_piece[k]), letters[k]);
    }
    for (char c : {'\0', 'x', 'A', '1', ' ', '/'}) EXPECT_EQ(piece_from_letter(c), 0) << int(c);
}

TEST(Fen, WriteRoundTrips) {
    const char *fens[] = {
        START_FEN,
        "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 12 1",
        "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
        "8/8/8/8/8/8/8/k6K w - - 0 1",
        "1n1n1n1k/n1n1n1n1/1n1n1n1n/8/8/N1N1N1N1/1N1N1N1N/N1N1N1NK w - - 9999999 1",
    };
    for (const char *fen : fens) {
        test_board t(fen);
        char buffer[FEN_BUFFER_MIN];
        ASSERT_TRUE(board_write_fen(&t.b, buffer, sizeof buffer));
        EXPECT_STREQ(buffer, fen);
    }
}

TEST(Fen, WriteNormalisesAndRefusesSmallBuffers) {
    test_board t("r3k2r/8/8/8/8/8/8/R3K3 w KQkq a6 5 40");
    char buffer[100];
    ASSERT_TRUE(board_write_fen(&t.b, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "r3k2r/8/8/8/8/8/8/R3K3 w Qkq - 5 1");
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_FALSE(board_write_fen(&t.b, buffer, FEN_BUFFER_MIN - 1));
    EXPECT_EQ(buffer[0], '#');
}
