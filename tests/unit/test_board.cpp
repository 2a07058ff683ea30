// The board rebuild: list order, pawn rank bits, history slots and the positions it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_setup.h"

// Holds the board's lookup tables, square helpers and rebuild to literal values or to formulas
// worked out in the test. Most tests set up a board from FEN, which runs the rebuild, then read
// its lists, counts and clock; board_fault adds a second rebuild and compares the two. The
// start-up has to run before a board is built: test_board does that itself, while a bare board
// needs board_tables_ready first. Refused positions end the process, so those tests run the call
// in a child process.
TEST(Board, Tables) {
    board_tables_ready();
    EXPECT_EQ(square_to_64[SQ_A1], 0);
    EXPECT_EQ(square_to_64[SQ_H8], 63);
    EXPECT_EQ(square_to_64[SQ_A1 - 1], -1);
    EXPECT_EQ(square_to_64[SQ_H1 + 1], -1);
    for (int i = 0; i < 64; i++) EXPECT_EQ(square_to_64[square_from_64[i]], i);
    EXPECT_TRUE(back_rank[SQ_A1] && back_rank[SQ_H8]);
    EXPECT_FALSE(back_rank[square_read_text("a2")] || back_rank[square_read_text("h7")]);
    // Ranks 1 to 8 lie on rows 4 to 11 of the 16-row grid, so row 4 gives bit 0 and row 11 bit 7;
    // rows 3 and 12 are border.
    EXPECT_EQ(rank_bit[4], 1);
    EXPECT_EQ(rank_bit[11], 128);
    EXPECT_EQ(rank_bit[3] | rank_bit[12], 0);
    for (int k = 0; k < 12; k++) EXPECT_EQ(piece_to_kind12[kind12_to_piece[k]], k);
    EXPECT_EQ(piece_order[WHITE_KING], 5);
    EXPECT_EQ(piece_order[BLACK_PAWN], 0);
    EXPECT_EQ(piece_order[EDGE], -1);
    EXPECT_EQ(piece_steps[WHITE_PAWN], nullptr);
    EXPECT_EQ(piece_steps[BLACK_KNIGHT][0], -33);
    // A rook has four steps, so entry 4 is the 0 that ends the list; loops over piece_steps stop
    // on it.
    EXPECT_EQ(piece_steps[WHITE_ROOK][4], 0);
}

// Every entry of the square and piece tables, against their derivation from the two lists.
TEST(Board, TablesFromTheLists) {
    int32_t index[256], order[256];
    for (int32_t &i : index) i = -1;
    for (int i = 0; i < 64; i++) index[square_from_64[i]] = i;
    for (int sq = 0; sq < 256; sq++) {
        EXPECT_EQ(square_to_64[sq], index[sq]) << sq;
        // The test for index >= 0 keeps border squares out, since their -1 would otherwise pass as
        // below 8.
        EXPECT_EQ(back_rank[sq], index[sq] >= 0 && (index[sq] < 8 || index[sq] >= 56)) << sq;
    }
    for (int32_t &o : order) o = -1;
    // Kinds come in white and black pairs, so halving drops the colour: kinds 10 and 11, the
    // kings, both give 5.
    for (int k = 0; k < 12; k++) order[kind12_to_piece[k]] = k >> 1;
    for (int code = 0; code < 256; code++) {
        EXPECT_EQ(piece_order[code], order[code]) << code;
        EXPECT_EQ(piece_to_kind12[code] >= 0, order[code] >= 0) << code;
        EXPECT_EQ(piece_steps[code] != nullptr, order[code] >= 1) << code; // every piece but the pawns
    }
    for (int row = 0; row < 16; row++) EXPECT_EQ(rank_bit[row], row >= 4 && row <= 11 ? 1 << (row - 4) : 0);
}

// The square helpers on every square, against the file and rank of its 64-square index.
TEST(Board, SquareHelpers) {
    for (int i = 0; i < 64; i++) {
        const int sq = square_from_64[i], file = i & 7, rank = i >> 3;
        const char name[3] = {static_cast<char>('a' + file), static_cast<char>('1' + rank), '\0'};
        EXPECT_EQ(square_named(name), sq) << name;
        EXPECT_EQ(square_relative_row(sq, WHITE), 4 + rank) << name;
        // Rows count from the player's own side: e2 is row 5 for White and row 10 for Black, e7
        // the reverse.
        EXPECT_EQ(square_relative_row(sq, BLACK), 11 - rank) << name;
        EXPECT_EQ(square_colour(sq), (file + rank) & 1) << name; // a1 dark: 0
    }
    for (int k = 0; k < 12; k++) {
        const int code = kind12_to_piece[k];
        EXPECT_EQ(piece_is_pawn(code), code == WHITE_PAWN || code == BLACK_PAWN) << code;
        EXPECT_EQ((code & FLAG_SLIDER) != 0, k >= 4 && k < 10) << code; // bishops, rooks, queens
    }
}

TEST(Board, PieceValid) {
    board_tables_ready();
    for (int k = 0; k < 12; k++) EXPECT_TRUE(piece_valid(kind12_to_piece[k]));
    // The low two bits hold the colour: 4 and 96 have neither, 3 and 131 have both. The values
    // outside 0 to 255 must be refused too, not used as a table index.
    for (int code : {EMPTY, EDGE, 1, 3, 4, 96, 131, 255, 256, -1, 1000})
        EXPECT_FALSE(piece_valid(code)) << code;
}

TEST(Board, ResetSetsBorderAndEmptySquares) {
    board_tables_ready();
    board b;
    // A non-zero fill shows up a field that the reset leaves untouched; on zeroed memory it could
    // pass by luck.
    std::memset(&b, 0x55, sizeof b);
    board_reset(&b);
    for (int sq = 0; sq < 256; sq++) EXPECT_EQ(b.cell[sq], square_is_playing(sq) ? EMPTY : EDGE);
    // -1 is neither colour: the side to move is still unset after a reset.
    EXPECT_EQ(b.side_to_move, -1);
    EXPECT_EQ(b.castling | b.en_passant | b.halfmove_clock, 0);
}

TEST(Board, StartPositionLists) {
    test_board t;
    EXPECT_EQ(piece_list_of(t.b, WHITE), squares({"e1", "d1", "a1", "h1", "c1", "f1", "b1", "g1"}));
    EXPECT_EQ(piece_list_of(t.b, BLACK), squares({"e8", "d8", "a8", "h8", "c8", "f8", "b8", "g8"}));
    EXPECT_EQ(pawn_list_of(t.b, WHITE), squares({"a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2"}));
    EXPECT_EQ(pawn_list_of(t.b, BLACK), squares({"a7", "b7", "c7", "d7", "e7", "f7", "g7", "h7"}));
    EXPECT_EQ(t.b.men_count, 32);
    // kind_count is indexed by the twelve kinds, even for White and odd for Black: 0 is white
    // pawns, 7 black rooks, 11 the black king.
    EXPECT_EQ(t.b.kind_count[0], 8);
    EXPECT_EQ(t.b.kind_count[7], 2);
    EXPECT_EQ(t.b.kind_count[11], 1);
    EXPECT_EQ(board_fault(t.b), "");
}

TEST(Board, ListsSortedByKindAndStableInSquareOrder) {
    // Scan order e1 h1 b2 g3 c5 a8; sorted: king, queen, rooks, knights, each kind in scan order.
    test_board t("R7/2k5/8/2N5/4P3/6N1/PQ5P/4K2R w - - 0 1");
    EXPECT_EQ(piece_list_of(t.b, WHITE), squares({"e1", "b2", "h1", "a8", "g3", "c5"}));
    EXPECT_EQ(pawn_list_of(t.b, WHITE), squares({"a2", "h2", "e4"}));
    EXPECT_EQ(piece_list_of(t.b, BLACK), squares({"c7"}));
    EXPECT_EQ(t.b.pawn_count[BLACK], 0);
    // With no pawns the terminating 0 sits in the first slot.
    EXPECT_EQ(t.b.pawn_list[BLACK][0], 0);
    EXPECT_EQ(board_fault(t.b), "");
}

TEST(Board, PawnRankBitsSeenFromEachSide) {
    test_board t("4k3/4p3/8/4p3/4P3/8/4P3/4K3 w - - 0 1");
    const int e = SQ_E1 & 15;
    // Own rank r sets bit r - 1, so ranks 2 and 4 give 2 and 8. For Black, e5 is relative row 11 -
    // 4 = 7, which is bit 3.
    EXPECT_EQ(t.b.pawn_rank_bits[WHITE][e], 2 | 8); // e2 and e4: own ranks 2 and 4
    EXPECT_EQ(t.b.pawn_rank_bits[BLACK][e], 2 | 8); // e7 and e5: own ranks 2 and 4
    EXPECT_EQ(t.b.pawn_rank_bits[WHITE][e + 1], 0);
    test_board start;
    EXPECT_EQ(start.b.pawn_rank_bits[WHITE][e], 2);
    EXPECT_EQ(start.b.pawn_rank_bits[BLACK][e], 2);
}

// The history length follows the halfmove clock but stops at HISTORY_SIZE, while the clock itself
// keeps 5000. A number too long for an integer ends at HALFMOVE_CLOCK_MAX.
TEST(Board, HistorySlotsFromTheClock) {
    struct row {
        const char *fen;
        int clock, history_len;
    };
    const row rows[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 10 1", 10, 10},
        {"4k3/8/8/8/8/8/8/4K3 w - - 4096 1", 4096, 4096},
        {"4k3/8/8/8/8/8/8/4K3 w - - 5000 1", 5000, HISTORY_SIZE},
        {"4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999999 1", HALFMOVE_CLOCK_MAX, HISTORY_SIZE},
    };
    for (const row &r : rows) {
        board_tables_ready();
        board b;
        // The fill makes the zero check below meaningful: slots read 0 only if the set-up cleared
        // them.
        std::memset(&b, 0x77, sizeof b);
        board_from_fen(&b, r.fen);
        EXPECT_EQ(b.halfmove_clock, r.clock) << r.fen;
        EXPECT_EQ(b.history_len, r.history_len) << r.fen;
        for (int i = 0; i < r.history_len; i++) ASSERT_EQ(b.key_history[i], 0u) << r.fen << " slot " << i;
    }
}

TEST(Board, TenWhiteBishopsWarnTwiceAndBuild) {
    board_tables_ready();
    board b;
    testing::internal::CaptureStdout();
    // Black's king is in check from b2, which is allowed because Black is to move. The excess of
    // bishops only prints a warning on standard output, and the board is still built.
    board_from_fen(&b, "7k/8/8/8/8/8/BBB5/BBBBKBBB b - - 0 1");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "illegal position!\nillegal position!\n");
    EXPECT_EQ(b.kind_count[4], 10);
    EXPECT_EQ(b.piece_count[WHITE], 11);
    testing::internal::CaptureStdout(); // the rebuild inside the check warns again
    EXPECT_EQ(board_fault(b), "");
    testing::internal::GetCapturedStdout();
}

TEST(Board, CopyIsComplete) {
    test_board t("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 37 1");
    board copy;
    board_copy(&copy, &t.b);
    // Compares the whole struct, key history and padding included, so a copy made field by field
    // could fail here.
    EXPECT_EQ(std::memcmp(&copy, &t.b, sizeof(board)), 0);
}

using BoardDeathTest = testing::Test;

// Each position must end the process with code 1, and the anchored pattern allows nothing on
// standard error but the one message. The two rows of seventeen differ: sixteen knights and a king
// overfill the pieces, whereas eight knights, eight pawns and a king exceed only the total of men.
TEST(BoardDeathTest, RefusedPositions) {
    const char *fens[] = {
        "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",              // white pawn on rank 8
        "4k3/8/8/8/8/8/8/p3K3 w - - 0 1",              // black pawn on rank 1
        "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",              // two white kings
        "8/8/8/8/8/8/8/4K3 w - - 0 1",                 // no black king
        "4k3/8/8/8/8/8/8/8 w - - 0 1",                 // no white king
        "4k3/8/8/8/P7/8/PPPPPPPP/4K3 w - - 0 1",       // nine white pawns
        "4k3/8/8/NNNNNNNN/NNNNNNNN/8/8/4K3 b - - 0 1", // seventeen white pieces
        "4k3/8/8/8/8/NNNNNNNN/PPPPPPPP/4K3 b - - 0 1", // seventeen white men
        "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1",             // White to move, black king in check
        "4K3/8/8/8/8/8/8/4r1k1 b - - 0 1",             // Black to move, white king in check
    };
    board_tables_ready();
    for (const char *fen : fens) {
        board b;
        EXPECT_EXIT(board_from_fen(&b, fen), testing::ExitedWithCode(1),
                    "^board_init_list\\(\\): illegal position\n$")
            << fen;
    }
}

TEST(BoardDeathTest, InvalidCodeOnAPlayingSquare) {
    test_board t("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    // The code 3 carries both colour bits and is no valid piece. The board was accepted before
    // this change, so the refusal can come only from this cell.
    t.b.cell[square_read_text("d4")] = 3;
    EXPECT_EXIT(board_init_list(&t.b), testing::ExitedWithCode(1),
                "^board_init_list\\(\\): illegal position\n$");
}
