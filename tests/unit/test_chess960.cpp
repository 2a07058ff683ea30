// Chess960 on the board: the castling field in both forms, refused fields, the FEN written back,
// castling text, and castling played and taken back.
#include <gtest/gtest.h>

#include <string>

#include "board_setup.h"
#include "board/rules.h"
#include "board/movegen.h"

namespace {

board from_960(const char *fen) {
    board_tables_ready();
    board b;
    std::memset(&b, 0, sizeof b);
    board_from_fen(&b, fen, true);
    return b;
}

std::string fen_of(const board &b) {
    char text[FEN_BUFFER_MIN];
    EXPECT_TRUE(board_write_fen(&b, text, sizeof text));
    return text;
}

std::vector<std::string> legal_texts(board *b) {
    move_list list;
    collect_legal_moves(&list, b);
    std::vector<std::string> out;
    for (int i = 0; i < list.size; i++) out.push_back(move_text(list.move[i]));
    return out;
}

bool has(const std::vector<std::string> &texts, const std::string &t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
}

} // namespace

// Shredder letters and X-FEN letters name the same rooks; the written field reads back alike.
TEST(Chess960, CastlingFieldForms) {
    struct row {
        const char *fen;
        int castling;
        const char
            *rooks[4]; // per right: white king side, white queen side, black king side, black queen side
        const char *written; // the castling field written back
    };
    const row rows[] = {
        {"bqnb1rkr/pppppppp/8/8/8/8/PPPPPPPP/BQNB1RKR w HFhf - 0 1", 15, {"h1", "f1", "h8", "f8"}, "KQkq"},
        {"bqnb1rkr/pppppppp/8/8/8/8/PPPPPPPP/BQNB1RKR w KQkq - 0 1", 15, {"h1", "f1", "h8", "f8"}, "KQkq"},
        {"rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", 15, {"h1", "a1", "h8", "a8"}, "KQkq"},
        {"rk5r/8/8/8/8/8/8/RK5R w Hq - 0 1", 9, {"h1", "", "", "a8"}, "Kq"},
        // A second rook further out: X-FEN names the outermost, a file letter the inner one.
        {"4k3/8/8/8/8/8/8/1R2K1RR w G - 0 1", 1, {"g1", "", "", ""}, "G"},
        {"4k3/8/8/8/8/8/8/1R2K1RR w K - 0 1", 1, {"h1", "", "", ""}, "K"},
        {"4k3/8/8/8/8/8/8/RR2K3 w B - 0 1", 2, {"", "b1", "", ""}, "B"},
        {"4k3/8/8/8/8/8/8/RR2K3 w Q - 0 1", 2, {"", "a1", "", ""}, "Q"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 15, {"h1", "a1", "h8", "a8"}, "KQkq"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, {"", "", "", ""}, "-"},
    };
    for (const row &r : rows) {
        board b = from_960(r.fen);
        EXPECT_EQ(b.castling, r.castling) << r.fen;
        for (int i = 0; i < 4; i++) {
            int expected = r.rooks[i][0] ? square_read_text(r.rooks[i]) : 0;
            EXPECT_EQ(b.castle_rook_from[i], expected) << r.fen << " right " << i;
        }
        std::string written = fen_of(b);
        EXPECT_NE(written.find(std::string(" ") + r.written + " "), std::string::npos) << written;
        board again = from_960(written.c_str());
        EXPECT_EQ(again.castling, b.castling) << written;
        for (int i = 0; i < 4; i++) EXPECT_EQ(again.castle_rook_from[i], b.castle_rook_from[i]) << written;
        EXPECT_EQ(again.position_key, b.position_key) << written;
    }
}

// A field naming no rook of that colour on the back rank on its side of the king is a bad FEN,
// with the same message as any other.
TEST(Chess960, BadCastlingFieldsAreRefused) {
    struct row {
        const char *fen;
        int pos;
    };
    const row rows[] = {
        {"rk5r/8/8/8/8/8/8/RK5R w G - 0 1", 24},  // no rook on g1
        {"rk5r/8/8/8/8/8/8/RK5R w Hb - 0 1", 25}, // b8 holds the king
        {"rk5r/8/8/8/8/8/8/RK5R w HAhc - 0 1", 27},
        {"rk5r/8/8/8/8/8/8/1K5R w Q - 0 1", 24},  // no rook on the queen's side
        {"rk5r/8/8/8/8/8/8/RK6 w K - 0 1", 23},   // no rook on the king's side
        {"4k3/8/8/8/8/8/4K3/R6R w HA - 0 1", 24}, // the king is not on the back rank
        {"4k3/8/8/8/8/8/8/RR2K3 w AB - 0 1", 25}, // two rooks for one right
        {"4k3/8/8/8/8/8/8/R3K2R w KX - 0 1", 25}, // no castling letter
        {"4k3/8/8/8/8/8/8/R3K2R w -K - 0 1", 25}, // '-' not alone
    };
    board_tables_ready();
    for (const row &r : rows) {
        board b;
        std::string expected = "^board_from_fen\\(\\): bad FEN \\(pos=" + std::to_string(r.pos) + "\\)\n$";
        EXPECT_EXIT(board_from_fen(&b, r.fen, true), testing::ExitedWithCode(1), expected) << r.fen;
    }
}

// Without the flag nothing changes: file letters are still refused, KQkq still needs e1 and the corners.
TEST(Chess960, WithoutTheFlagTheUsualRules) {
    board_tables_ready();
    board b;
    EXPECT_EXIT(board_from_fen(&b, "rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1"), testing::ExitedWithCode(1),
                "bad FEN");
    test_board t("rk5r/8/8/8/8/8/8/RK5R w KQkq - 0 1");
    EXPECT_EQ(t.b.castling, 0);
    EXPECT_EQ(t.b.chess960, 0);
    test_board s;
    EXPECT_TRUE(has(legal_texts(&s.b), "g1f3"));
    test_board c("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    EXPECT_TRUE(has(legal_texts(&c.b), "e1g1"));
    EXPECT_FALSE(has(legal_texts(&c.b), "e1h1"));
}

// Castling written and read as the king taking its rook, and where king and rook end.
TEST(Chess960, CastlingTextAndSquares) {
    struct row {
        const char *fen;
        const char *text;
        const char *king_to, *rook_to;
        const char *after; // the FEN after the castling, first three fields
    };
    const row rows[] = {
        // The usual squares in the variant's notation.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1", "g1", "f1", "r3k2r/8/8/8/8/8/8/R4RK1 b kq"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1a1", "c1", "d1", "r3k2r/8/8/8/8/8/8/2KR3R b kq"},
        // The king already on its destination.
        {"1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1", "g1h1", "g1", "f1", "1r4kr/8/8/8/8/8/8/1R3RK1 b kq"},
        {"r1k2r2/p4p2/8/8/8/8/P4P2/R1K2R2 w AFaf - 0 1", "c1a1", "c1", "d1",
         "r1k2r2/p4p2/8/8/8/8/P4P2/2KR1R2 b kq"},
        // The rook already on its destination.
        {"r1k2r2/p4p2/8/8/8/8/P4P2/R1K2R2 w AFaf - 0 1", "c1f1", "g1", "f1",
         "r1k2r2/p4p2/8/8/8/8/P4P2/R4RK1 b kq"},
        // King and rook trade places.
        {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1", "g1", "f1", "4k3/8/8/8/8/8/8/5RK1 b -"},
        {"4k3/8/8/8/8/8/8/2RK4 w C - 0 1", "d1c1", "c1", "d1", "4k3/8/8/8/8/8/8/2KR4 b -"},
        // The rook on the king's side of its empty destination; the king on b and on g.
        {"1kr5/2p5/8/8/8/8/2P5/1KR5 w Cc - 0 1", "b1c1", "g1", "f1", "1kr5/2p5/8/8/8/8/2P5/5RK1 b k"},
        {"5rk1/5p2/8/8/8/8/5P2/5RK1 w Ff - 0 1", "g1f1", "c1", "d1", "5rk1/5p2/8/8/8/8/5P2/2KR4 b q"},
        {"rk5r/8/8/8/8/8/8/RK5R b HAha - 0 1", "b8a8", "c8", "d8", "2kr3r/8/8/8/8/8/8/RK5R w KQ"},
    };
    for (const row &r : rows) {
        board b = from_960(r.fen);
        const board before = b;
        move m = move_read_text(r.text, &b);
        EXPECT_EQ(move_kind(m), MOVE_CASTLE) << r.fen << " " << r.text;
        move_list legal;
        collect_legal_moves(&legal, &b);
        ASSERT_TRUE(move_list_contains(&legal, m)) << r.fen << " " << r.text;
        EXPECT_EQ(move_text(m), r.text);
        undo_info u;
        board_play_move(&b, m, &u);
        EXPECT_EQ(b.cell[square_read_text(r.king_to)] & FLAG_KING, FLAG_KING) << r.fen << " " << r.text;
        EXPECT_EQ(b.cell[square_read_text(r.rook_to)] & ~3, WHITE_ROOK & ~3) << r.fen << " " << r.text;
        EXPECT_EQ(board_fault(b), "") << r.fen << " " << r.text;
        EXPECT_EQ(fen_of(b).rfind(r.after, 0), 0u) << fen_of(b);
        board_take_back(&b, m, &u);
        EXPECT_TRUE(same_board(b, before)) << r.fen << " " << r.text;
    }
}

// Castlings the rules forbid: blocked squares, a square the king crosses or lands on attacked
// (also through the square the rook leaves), and a king in check.
TEST(Chess960, ForbiddenCastlings) {
    struct row {
        const char *fen;
        const char *text;
    };
    const row rows[] = {
        {"4k3/8/8/8/8/8/8/qR2K3 w B - 0 1", "e1b1"}, // c1 seen from a1 once b1 is empty
        {"4k3/8/8/8/8/8/8/rR2K3 w B - 0 1", "e1b1"},
        {"r1k2r2/p4p2/8/b7/8/8/P4P2/R1K2R2 w AFaf - 0 1", "c1f1"}, // e1 attacked
        {"4k3/8/8/8/8/8/8/R2BK3 w A - 0 1", "e1a1"},               // d1 taken
        {"4k3/8/8/8/8/8/8/RN2K3 w A - 0 1", "e1a1"},               // b1 taken (the rook's path)
        {"4k3/8/8/8/8/8/8/4KNR1 w G - 0 1", "e1g1"},               // f1 taken
        {"4k3/8/8/8/8/8/8/1R1K3r w B - 0 1", "d1b1"},              // in check
        {"4k3/8/8/8/8/2r5/8/1R1K4 w B - 0 1", "d1b1"},             // the king's destination attacked
        {"6rk/7p/8/8/8/8/8/6KR w H - 0 1", "g1h1"},                // in check from g8
    };
    for (const row &r : rows) {
        board b = from_960(r.fen);
        EXPECT_FALSE(has(legal_texts(&b), r.text)) << r.fen << " " << r.text;
    }
    // The same castlings allowed once the obstacle is gone.
    const row allowed[] = {
        {"4k3/8/8/8/8/8/q7/1R2K3 w B - 0 1", "e1b1"},
        {"r1k2r2/p4p2/8/8/8/8/P4P2/R1K2R2 w AFaf - 0 1", "c1f1"},
        {"4k3/8/8/8/8/8/8/R3K3 w A - 0 1", "e1a1"},
        {"4k3/8/8/8/8/8/8/4K1R1 w G - 0 1", "e1g1"},
        {"4k3/8/8/8/8/8/8/1R1K4 w B - 0 1", "d1b1"},
    };
    for (const row &r : allowed) {
        board b = from_960(r.fen);
        EXPECT_TRUE(has(legal_texts(&b), r.text)) << r.fen << " " << r.text;
    }
}

// Rights go with the king's move, the rook's move and the rook's capture.
TEST(Chess960, RightsLost) {
    struct row {
        const char *fen;
        const char *moves;
        const char *field;
    };
    const row rows[] = {
        {"rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", "b1c1", "kq"},
        {"rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", "h1h2", "Qkq"},
        {"rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", "a1a2", "Kkq"},
        {"rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", "h1h8", "Qq"},
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "g1g8", "Qq"},
    };
    for (const row &r : rows) {
        board b = from_960(r.fen);
        play_text(&b, r.moves);
        std::string written = fen_of(b);
        std::string field = written.substr(written.find(' ', written.find(' ') + 1) + 1);
        field = field.substr(0, field.find(' '));
        EXPECT_EQ(field, r.field) << r.fen << " " << r.moves << ": " << written;
        EXPECT_EQ(board_fault(b), "") << written;
    }
}

// Over every line of two plies from positions with castling, take-back restores the board byte
// for byte, the incremental keys equal a rebuild and the key foretold before each move.
TEST(Chess960, WalkRestoresTheBoard) {
    const char *fens[] = {
        "bqnb1rkr/pppppppp/8/8/8/8/PPPPPPPP/BQNB1RKR w HFhf - 0 1",
        "1r4kr/p6p/8/8/8/8/P6P/1R4KR w HBhb - 0 1",
        "r1k2r2/p7/8/8/8/8/P7/R1K2R2 w AFaf - 0 1",
        "1kr5/8/8/8/8/8/8/1KR5 w Cc - 0 1",
        "5rk1/8/8/8/8/8/8/5RK1 w Ff - 0 1",
    };
    for (const char *fen : fens) {
        board b = from_960(fen);
        move_list first;
        collect_legal_moves(&first, &b);
        for (int i = 0; i < first.size; i++) {
            const board before = b;
            undo_info u;
            board_play_move(&b, first.move[i], &u);
            ASSERT_EQ(board_fault(b), "") << fen << " " << move_text(first.move[i]);
            move_list second;
            collect_legal_moves(&second, &b);
            for (int j = 0; j < second.size; j++) {
                const board middle = b;
                const hash_key predicted = board_key_after(&b, second.move[j]);
                undo_info v;
                board_play_move(&b, second.move[j], &v);
                ASSERT_EQ(b.position_key, predicted) << fen << " " << move_text(second.move[j]);
                ASSERT_EQ(board_fault(b), "") << fen << " " << move_text(second.move[j]);
                board_take_back(&b, second.move[j], &v);
                ASSERT_TRUE(same_board(b, middle));
            }
            board_take_back(&b, first.move[i], &u);
            ASSERT_TRUE(same_board(b, before)) << fen << " " << move_text(first.move[i]);
        }
    }
}
