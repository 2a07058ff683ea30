// The book tool's game-record code: algebraic notation read and written against the legal moves,
// the PGN reader, the book entries (move forms, weights, order) and the guard of the temporary
// book file against signals.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "book/book_file.h"
#include "book/book_table.h"
#include "book/pgn.h"
#include "book/san.h"
#include "board/attack.h"
#include "board/board.h"
#include "board/exchange.h"
#include "board/fen.h"
#include "board/key.h"
#include "board/make_move.h"
#include "board/move.h"
#include "board/movegen.h"
#include "uci/command.h"

#include "board_setup.h"

namespace {

std::string uci_text(move m) {
    char text[8];
    move_write_text(m, text, sizeof text);
    return text;
}

std::vector<std::string> perft_fens() {
    std::ifstream in(std::string(VEXA_TEST_DATA) + "/perft.txt");
    std::vector<std::string> fens;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') fens.push_back(line.substr(0, line.find(" ;")));
    return fens;
}

// The moves to read against in the quick form: all generated moves, when not in check.
bool pseudo_moves(const board *b, move_list *list) {
    checkers r;
    find_king_checkers(&r, b);
    if (r.count) return false;
    collect_moves(list, b);
    return true;
}

// Every legal move written in algebraic notation reads back as itself, also against the
// unfiltered moves, and no two moves of a position share a text. Checked in the perft positions
// and in every position one ply later.
void check_round_trip(board *b, int depth) {
    move_list legal, pseudo;
    collect_legal_moves(&legal, b);
    bool quick = pseudo_moves(b, &pseudo);
    std::set<std::string> texts;
    char fen[FEN_BUFFER_MIN];
    board_write_fen(b, fen, sizeof fen);
    for (int i = 0; i < legal.size; i++) {
        char san[SAN_TEXT_SIZE];
        san_write_move(legal.move[i], b, &legal, san);
        move read = MOVE_NONE;
        ASSERT_EQ(san_read_move(san, b, &legal, &read), SAN_OK) << fen << " " << san;
        ASSERT_EQ(read, legal.move[i]) << fen << " " << san;
        ASSERT_TRUE(texts.insert(san).second) << fen << " " << san;
        if (quick) {
            read = MOVE_NONE;
            ASSERT_EQ(san_read_move(san, b, &pseudo, &read, true), SAN_OK) << fen << " " << san;
            ASSERT_EQ(read, legal.move[i]) << fen << " " << san;
        }
        if (depth > 1) {
            undo_info undo;
            board_play_move(b, legal.move[i], &undo);
            check_round_trip(b, depth - 1);
            board_take_back(b, legal.move[i], &undo);
        }
    }
}

TEST(BookToolSan, WrittenMovesReadBackInPerftPositions) {
    std::vector<std::string> fens = perft_fens();
    ASSERT_FALSE(fens.empty());
    for (const std::string &fen : fens) check_round_trip(board_at(fen.c_str()), 2);
}

struct san_case {
    const char *fen;
    const char *text;
    san_status status;
    const char *uci; // the move read, for SAN_OK
};

constexpr const char *CASTLES = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
constexpr const char *ROOKS = "4k3/8/8/R7/8/8/7K/R6R w - - 0 1";      // a1, a5, h1
constexpr const char *QUEENS = "4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1";   // a1, c1, a3 all reach b2
constexpr const char *PROMOTE = "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1";   // a8 push, axb8 capture
constexpr const char *PASSANT = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";  // exd6 en passant
constexpr const char *KNIGHTS = "4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1";   // b1 and f1 both reach d2
constexpr const char *PINNED = "4k3/4r3/8/8/8/8/4N3/1N2K3 w - - 0 1"; // e2 is pinned, b1 is not
constexpr const char *ATTACKED_F1 = "4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1";

const san_case SAN_CASES[] = {
    {START_FEN, "e4", SAN_OK, "e2e4"},
    {START_FEN, "Nf3", SAN_OK, "g1f3"},
    {START_FEN, "Ngf3", SAN_OK, "g1f3"}, // more disambiguation than needed
    {START_FEN, "Nf3!?", SAN_OK, "g1f3"},
    {START_FEN, "e4!!", SAN_OK, "e2e4"},
    {START_FEN, "e4?", SAN_OK, "e2e4"},
    {START_FEN, "e5", SAN_ILLEGAL, nullptr},
    {START_FEN, "Ke2", SAN_ILLEGAL, nullptr},
    {START_FEN, "Nd4", SAN_ILLEGAL, nullptr},
    {START_FEN, "O-O", SAN_ILLEGAL, nullptr},
    {START_FEN, "Zf3", SAN_UNKNOWN, nullptr},
    {START_FEN, "e9", SAN_UNKNOWN, nullptr},
    {START_FEN, "", SAN_UNKNOWN, nullptr},
    {START_FEN, "Nf3x", SAN_UNKNOWN, nullptr},
    {START_FEN, "e2e4", SAN_OK, "e2e4"}, // a pawn named by file and rank
    {START_FEN, "--", SAN_UNKNOWN, nullptr},
    {START_FEN, "Nxxf3", SAN_UNKNOWN, nullptr},
    {CASTLES, "O-O", SAN_OK, "e1g1"},
    {CASTLES, "0-0", SAN_OK, "e1g1"},
    {CASTLES, "O-O-O", SAN_OK, "e1c1"},
    {CASTLES, "0-0-0+", SAN_OK, "e1c1"},
    {ROOKS, "Rd1", SAN_AMBIGUOUS, nullptr}, // a1 and h1
    {ROOKS, "Rad1", SAN_OK, "a1d1"},
    {ROOKS, "Rhd1", SAN_OK, "h1d1"},
    {ROOKS, "Ra3", SAN_AMBIGUOUS, nullptr}, // a1 and a5
    {ROOKS, "R1a3", SAN_OK, "a1a3"},
    {ROOKS, "R5a3", SAN_OK, "a5a3"},
    {ROOKS, "Rxa8+", SAN_OK, "a5a8"},
    {QUEENS, "Qb2", SAN_AMBIGUOUS, nullptr},
    {QUEENS, "Qab2", SAN_AMBIGUOUS, nullptr}, // a1 and a3
    {QUEENS, "Q1b2", SAN_AMBIGUOUS, nullptr}, // a1 and c1
    {QUEENS, "Qa1b2", SAN_OK, "a1b2"},
    {QUEENS, "Qcb2", SAN_OK, "c1b2"},
    {QUEENS, "Q3b2", SAN_OK, "a3b2"},
    {KNIGHTS, "Nd2", SAN_AMBIGUOUS, nullptr},
    {KNIGHTS, "Nbd2", SAN_OK, "b1d2"},
    {KNIGHTS, "N1d2", SAN_AMBIGUOUS, nullptr},
    {PINNED, "Nc3", SAN_OK, "b1c3"}, // the pinned knight does not count
    {PINNED, "Nec3", SAN_ILLEGAL, nullptr},
    {ATTACKED_F1, "O-O", SAN_ILLEGAL, nullptr},
    {ATTACKED_F1, "O-O-O", SAN_OK, "e1c1"},
    {PROMOTE, "a8=Q+", SAN_OK, "a7a8q"},
    {PROMOTE, "a8Q", SAN_OK, "a7a8q"},
    {PROMOTE, "a8=q", SAN_OK, "a7a8q"},
    {PROMOTE, "a8=N", SAN_OK, "a7a8n"},
    {PROMOTE, "a8R", SAN_OK, "a7a8r"},
    {PROMOTE, "axb8=B", SAN_OK, "a7b8b"},
    {PROMOTE, "axb8Q+", SAN_OK, "a7b8q"},
    {PROMOTE, "a8", SAN_ILLEGAL, nullptr},    // a promotion needs its piece
    {PROMOTE, "a8=K", SAN_UNKNOWN, nullptr},  // no such promotion
    {PROMOTE, "a8q", SAN_UNKNOWN, nullptr},   // lower case needs the "="
    {PROMOTE, "Ke2=Q", SAN_UNKNOWN, nullptr}, // only pawns promote
    {PASSANT, "exd6", SAN_OK, "e5d6"},
    {PASSANT, "exd6e.p.", SAN_OK, "e5d6"},
    {PASSANT, "exd6+", SAN_OK, "e5d6"}, // marks are not checked
    {PASSANT, "e6", SAN_OK, "e5e6"},
    {PASSANT, "d6", SAN_ILLEGAL, nullptr},
    {PASSANT, "xd6", SAN_UNKNOWN, nullptr},
};

TEST(BookToolSan, ReadsTheNotation) {
    for (const san_case &c : SAN_CASES) {
        board *b = board_at(c.fen);
        move_list legal;
        collect_legal_moves(&legal, b);
        move m = MOVE_NONE;
        EXPECT_EQ(san_read_move(c.text, b, &legal, &m), c.status) << c.fen << " \"" << c.text << "\"";
        move_list pseudo;
        move quick = MOVE_NONE;
        if (pseudo_moves(b, &pseudo)) {
            EXPECT_EQ(san_read_move(c.text, b, &pseudo, &quick, true), c.status) << c.fen << " " << c.text;
            if (c.status == SAN_OK) { EXPECT_EQ(quick, m) << c.fen << " " << c.text; }
        }
        if (c.status == SAN_OK) { EXPECT_EQ(uci_text(m), c.uci) << c.fen << " \"" << c.text << "\""; }
    }
}

struct write_case {
    const char *fen;
    const char *uci;
    const char *san;
};

const write_case WRITE_CASES[] = {
    {ROOKS, "a1d1", "Rad1"},
    {ROOKS, "a1a3", "R1a3"},
    {ROOKS, "a5a8", "Ra8+"},
    {QUEENS, "a1b2", "Qa1b2"},
    {QUEENS, "a3b2", "Q3b2"},
    {QUEENS, "c1b2", "Qcb2"},
    {CASTLES, "e1c1", "O-O-O"},
    {CASTLES, "e1g1", "O-O"},
    {PINNED, "b1c3", "Nc3"},
    {PROMOTE, "a7b8n", "axb8=N"},
    {PROMOTE, "a7a8q", "a8=Q"},
    {PASSANT, "e5d6", "exd6"},
    {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", "a1a8", "Ra8#"},
};

TEST(BookToolSan, WritesTheShortestUniqueText) {
    for (const write_case &c : WRITE_CASES) {
        board *b = board_at(c.fen);
        move_list legal;
        collect_legal_moves(&legal, b);
        std::string written;
        for (int i = 0; i < legal.size; i++) {
            if (uci_text(legal.move[i]) != c.uci) continue;
            char san[SAN_TEXT_SIZE];
            san_write_move(legal.move[i], b, &legal, san);
            written = san;
        }
        EXPECT_EQ(written, c.san) << c.fen << " " << c.uci;
    }
}

// ---- PGN ----

std::vector<pgn_game> read_games(const std::string &text) {
    FILE *f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    pgn_reader r;
    pgn_reader_init(&r, f);
    std::vector<pgn_game> games;
    pgn_game g;
    while (pgn_read_game(&r, &g)) games.push_back(g);
    std::fclose(f);
    return games;
}

std::string joined(const std::vector<std::string> &moves) {
    std::string out;
    for (const std::string &m : moves) out += (out.empty() ? "" : " ") + m;
    return out;
}

struct pgn_case {
    std::string text;
    const char *moves;  // main line, space separated
    const char *result; // pgn_result
    const char *error;  // start of the error, "" for none
};

const std::string DEEPEST = std::string(PGN_DEPTH_MAX, '(') + std::string(PGN_DEPTH_MAX, ')');
const std::string TOO_DEEP = std::string(PGN_DEPTH_MAX + 1, '(') + std::string(PGN_DEPTH_MAX + 1, ')');

const pgn_case PGN_CASES[] = {
    {"[Event \"a\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 1-0\n", "e4 e5 Nf3", "1-0", ""},
    {"1.e4 e5 2.Nf3 Nc6 *", "e4 e5 Nf3 Nc6", "*", ""},
    {"1. e4 1... e5 2. Nf3 2...Nc6 0-1", "e4 e5 Nf3 Nc6", "0-1", ""},
    {"1. e4 ... e5 1/2-1/2", "e4 e5", "1/2-1/2", ""},
    {"1. e4 {a comment (with a parenthesis} e5 ; rest of line ) ignored\n 2. Nf3 *", "e4 e5 Nf3", "*", ""},
    {"1. e4 e5 (1... c5 2. Nf3 (2. c3 d5) d6) 2. Nf3 *", "e4 e5 Nf3", "*", ""},
    {"1. e4 $1 e5 $14 2. Nf3 !? *", "e4 e5 Nf3", "*", ""},
    {"1. e4! e5?! 2. Nf3!! Nc6?? *", "e4! e5?! Nf3!! Nc6??", "*", ""},
    {"[Result \"0-1\"]\n1. e4 e5\n", "e4 e5", "0-1", ""},     // the tag stands in for a missing end marker
    {"[Result \"0-1\"]\n1. e4 e5 1-0\n", "e4 e5", "1-0", ""}, // the movetext's marker wins
    {"%escaped line 1. d4\n1. e4 *", "e4", "*", ""},
    {"\xEF\xBB\xBF[Event \"a\"]\n1. e4 *", "e4", "*", ""}, // a byte-order mark
    {"{header}\n[Event \"a\"]\n{note}\n[Result \"1-0\"]\n1. e4 *\n{trailing}\n", "e4", "*", ""},
    {"1. e4 (1. d4 *) e5 *", "e4 e5", "*", ""}, // a result inside a variation ends nothing
    {"1. e4 e5 ) 2. Nf3 *", "e4 e5 Nf3", "*", "unmatched \")\""},
    {"1. e4 (1. d4 d5 *", "e4", "*", "unclosed variation"},
    {"1. e4 {never closed\n2. d4 *", "e4", "*", "unclosed comment \"{never closed"},
    {"[Event \"unclosed]\n1. e4 *", "e4", "*", "bad tag pair"},
    {"[Event]\n1. e4 *", "e4", "*", "bad tag pair"},
    {"1. e4 } e5 *", "e4 e5", "*", "unexpected \"}\""},
    {"1. e4 $x e5 *", "e4 e5", "*", "bad annotation \"$x\""},
    {DEEPEST + " 1. e4 *", "e4", "*", ""},
    {TOO_DEEP + " 1. e4 *", "e4", "*", "variations nested too deeply"},
    // Values of the tags the tool does not use, and long names, stream past whole.
    {"[Annotator \"" + std::string(1 << 20, 'x') + "\"]\n1. e4 *", "e4", "*", ""},
    {"[" + std::string(1 << 20, 'F') + " \"x\"]\n1. e4 *", "e4", "*", ""},
    {"[Result \"" + std::string(PGN_TAG_VALUE_MAX + 1, 'x') + "\"]\n1. e4 *", "e4", "*",
     "tag value too long in \"[Result \"xxx"},
};

TEST(BookToolPgn, ReadsOneGame) {
    for (const pgn_case &c : PGN_CASES) {
        std::vector<pgn_game> games = read_games(c.text);
        ASSERT_EQ(games.size(), 1u) << c.text.substr(0, 80);
        EXPECT_EQ(joined(games[0].moves), c.moves) << c.text.substr(0, 80);
        EXPECT_EQ(pgn_result(&games[0]), c.result) << c.text.substr(0, 80);
        EXPECT_EQ(games[0].error.substr(0, std::string(c.error).size()), c.error) << c.text.substr(0, 80);
        if (!*c.error) { EXPECT_EQ(games[0].error, "") << c.text.substr(0, 80); }
    }
}

TEST(BookToolPgn, KeptTagValuesHaveALimit) {
    for (size_t length : {PGN_TAG_VALUE_MAX, PGN_TAG_VALUE_MAX + 1}) {
        std::vector<pgn_game> games =
            read_games("[FEN \"" + std::string(length, '8') + "\"]\n[SetUp \"1\"]\n1. e4 *\n1. d4 *");
        ASSERT_EQ(games.size(), 2u) << length;
        bool kept = length <= PGN_TAG_VALUE_MAX;
        EXPECT_EQ(games[0].fen, kept ? std::string(length, '8') : "") << length;
        EXPECT_EQ(games[0].error.empty(), kept) << games[0].error;
        EXPECT_EQ(games[0].setup, "1");
        EXPECT_EQ(joined(games[1].moves), "d4");
    }
}

// Counters already at their limit stay there: lines and columns beyond 2^31 are no fault.
TEST(BookToolPgn, CountersSaturate) {
    const std::string text = "e4 e5 *\n%escape line 1-0\n1. d4 *\n";
    FILE *f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    pgn_reader r;
    pgn_reader_init(&r, f);
    r.line = PGN_COUNT_MAX - 1;
    r.column = PGN_COUNT_MAX - 1;
    r.games = PGN_COUNT_MAX - 1;
    pgn_game g;
    ASSERT_TRUE(pgn_read_game(&r, &g));
    EXPECT_EQ(joined(g.moves), "e4 e5");
    EXPECT_EQ(g.first_line, PGN_COUNT_MAX - 1);
    EXPECT_EQ(g.number, PGN_COUNT_MAX);
    ASSERT_TRUE(pgn_read_game(&r, &g)); // the escape line after the saturated one is still one
    EXPECT_EQ(joined(g.moves), "d4");
    EXPECT_EQ(g.first_line, PGN_COUNT_MAX);
    EXPECT_EQ(g.number, PGN_COUNT_MAX);
    EXPECT_EQ(r.line, PGN_COUNT_MAX);
    EXPECT_FALSE(pgn_read_game(&r, &g));
    std::fclose(f);
}

TEST(BookToolPgn, AnEndlessGameIsCutShort) {
    std::string text;
    for (int i = 0; i < 30000; i++) text += "Nf3 ";
    std::vector<pgn_game> games = read_games(text);
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].moves.size(), 20000u);
    EXPECT_EQ(games[0].error, "too many moves at \"Nf3\"");
}

TEST(BookToolPgn, ANulByteIsPartOfAToken) {
    std::vector<pgn_game> games = read_games(std::string("1. e4 e\0"
                                                         "5 *\n1. d4 *",
                                                         19));
    ASSERT_EQ(games.size(), 2u);
    ASSERT_EQ(games[0].moves.size(), 2u);
    EXPECT_EQ(games[0].moves[1], std::string("e\0"
                                             "5",
                                             3));
    EXPECT_EQ(joined(games[1].moves), "d4");
}

TEST(BookToolPgn, CutsAStreamIntoGames) {
    std::vector<pgn_game> games =
        read_games("[Event \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/4K3 w - - 0 1\"]\n[SetUp \"1\"]\n\n1. Kd2 *\n\n"
                   "[Event \"2\"]\n[Name \"a \\\"quoted\\\" \\\\ value\"]\n1. e4 {unclosed ) (} 1-0\n"
                   "[Event \"3\"]\n1. d4 d5\n"    // no end marker: the next tag pair starts game 4
                   "[Event \"4\"]\n1. c4 ) 0-1\n" // a fault in game 4 stays in game 4
                   "1. Nf3 *\n");                 // game 5 has no tags
    ASSERT_EQ(games.size(), 5u);
    EXPECT_EQ(games[0].fen, "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(games[0].setup, "1");
    EXPECT_EQ(joined(games[0].moves), "Kd2");
    EXPECT_EQ(joined(games[1].moves), "e4");
    EXPECT_EQ(games[1].error, "");
    EXPECT_EQ(joined(games[2].moves), "d4 d5");
    EXPECT_EQ(games[2].first_line, 10);
    EXPECT_NE(games[3].error, "");
    EXPECT_EQ(joined(games[4].moves), "Nf3");
    EXPECT_EQ(games[4].error, "");
    for (int i = 0; i < 5; i++) EXPECT_EQ(games[i].number, i + 1);
}

// ---- entries ----

TEST(BookToolEntries, MoveForms) {
    struct {
        const char *fen, *uci;
        bool rook;
        uint16_t raw;
    } cases[] = {
        {CASTLES, "e1g1", false, (4 << 6) | 6},    {CASTLES, "e1g1", true, (4 << 6) | 7},
        {CASTLES, "e1c1", false, (4 << 6) | 2},    {CASTLES, "e1c1", true, (4 << 6) | 0},
        {PROMOTE, "a7a8q", false, (48 << 6) | 56}, {PROMOTE, "a7b8q", false, (48 << 6) | 57},
        {PROMOTE, "a7a8n", false, BOOK_NO_ENTRY},  {PROMOTE, "a7b8b", false, BOOK_NO_ENTRY},
        {PROMOTE, "a7b8r", false, BOOK_NO_ENTRY},  {PASSANT, "e5d6", false, (36 << 6) | 43},
    };
    for (const auto &c : cases) {
        board *b = board_at(c.fen);
        move_list legal;
        collect_legal_moves(&legal, b);
        bool found = false;
        for (int i = 0; i < legal.size; i++) {
            if (uci_text(legal.move[i]) != c.uci) continue;
            found = true;
            EXPECT_EQ(book_raw_move(legal.move[i], c.rook), c.raw) << c.uci;
            if (!c.rook && c.raw != BOOK_NO_ENTRY) { EXPECT_EQ(book_raw_move_text(c.raw, b), c.uci); }
        }
        EXPECT_TRUE(found) << c.uci;
    }
}

// Books made elsewhere may carry a promotion piece in bits 12-14.
TEST(BookToolEntries, PromotionPieceText) {
    board *b = board_at(PROMOTE);
    const int a7a8 = (48 << 6) | 56;
    EXPECT_EQ(book_raw_move_text(a7a8 | 0x1000, b), "a7a8n");
    EXPECT_EQ(book_raw_move_text(a7a8 | 0x2000, b), "a7a8b");
    EXPECT_EQ(book_raw_move_text(a7a8 | 0x3000, b), "a7a8r");
    EXPECT_EQ(book_raw_move_text(a7a8 | 0x4000, b), "a7a8q");
    EXPECT_EQ(book_raw_move_text((4 << 6) | 12, b), "e1e2"); // no pawn: no letter
}

// The queen promotion is written as the plain squares because the reader takes the first legal move
// on them; that must be the queen.
TEST(BookToolEntries, QueenComesFirstAmongPromotions) {
    for (const char *fen : {PROMOTE, "4k3/8/8/8/8/8/p7/4K3 b - - 0 1"}) {
        board *b = board_at(fen);
        move_list legal;
        collect_legal_moves(&legal, b);
        for (int i = 0; i < legal.size; i++) {
            if (move_kind(legal.move[i]) != MOVE_PROMOTION) continue;
            bool first_on_squares = true;
            for (int j = 0; j < i; j++)
                if ((legal.move[j] & 0xFFF) == (legal.move[i] & 0xFFF)) first_on_squares = false;
            if (first_on_squares) {
                EXPECT_EQ((legal.move[i] >> 12) & 3, 3) << fen << " " << uci_text(legal.move[i]);
            }
        }
    }
}

TEST(BookToolEntries, MinimumGamesScalingAndOrder) {
    book_table t;
    for (int i = 0; i < 40000; i++) book_table_add(&t, 7, 100, 2); // 80000
    for (int i = 0; i < 20000; i++) book_table_add(&t, 7, 200, 1); // 20000
    book_table_add(&t, 7, 300, 1);                                 // 1: scaled to 0, kept at 1
    book_table_add(&t, 7, 400, 0);                                 // 0 stays 0
    book_table_add(&t, 1ull << 63, 5, 2);                          // highest key: sorts last
    book_table_add(&t, 3, 9, 2);
    book_table_add(&t, 3, 9, 2); // the same pair again adds up
    book_table_add(&t, 3, 8, 1); // 1: scaled to 0, kept at 1
    book_write_report report;
    std::vector<book_out_entry> e = book_table_entries(&t, 1, &report);
    EXPECT_TRUE(report.scaled);
    EXPECT_EQ(report.max_weight, 80000u);
    EXPECT_EQ(report.dropped, 0u);
    std::vector<std::vector<uint64_t>> expected = {
        {3, 8, 1}, {3, 9, 3}, {7, 100, 65535}, {7, 200, 16383}, {7, 300, 1}, {7, 400, 0}, {1ull << 63, 5, 1},
    };
    ASSERT_EQ(e.size(), expected.size());
    for (size_t i = 0; i < e.size(); i++) {
        EXPECT_EQ(e[i].key, expected[i][0]) << i;
        EXPECT_EQ(e[i].raw_move, expected[i][1]) << i;
        EXPECT_EQ(e[i].weight, expected[i][2]) << i;
    }

    e = book_table_entries(&t, 2, &report); // pairs played once go
    EXPECT_EQ(report.dropped, 4u);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].raw_move, 9);
    EXPECT_EQ(e[0].weight, 3); // still scaled: 80000 is over the limit
    EXPECT_TRUE(report.scaled);
}

// ---- the temporary file's guard ----

#ifndef _WIN32

enum guard_case { SIGNAL_GUARDED, SIGNAL_IGNORED, GUARD_ENDED };

// In a child process: the guard over a file, then the signal raised. The child's wait status.
int guarded_child(const std::string &path, int signal_number, guard_case how) {
    pid_t child = fork();
    if (child == 0) {
        struct rlimit no_core = {0, 0}; // the signals that dump core leave no file
        setrlimit(RLIMIT_CORE, &no_core);
        if (how == SIGNAL_IGNORED) std::signal(signal_number, SIG_IGN);
        book_temp_guard_begin(path.c_str());
        if (how == GUARD_ENDED) book_temp_guard_end();
        raise(signal_number);
        _exit(3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

TEST(BookToolFile, TerminatingSignalsRemoveTheTemporaryFile) {
    const int signals[] = {SIGHUP, SIGINT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGXCPU, SIGXFSZ};
    const guard_case cases[] = {SIGNAL_GUARDED, SIGNAL_IGNORED, GUARD_ENDED};
    std::string path = testing::TempDir() + "vexa_book_guarded.tmp";
    for (int signal_number : signals) {
        for (guard_case how : cases) {
            std::FILE *f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fclose(f);
            int status = guarded_child(path, signal_number, how);
            bool exists = access(path.c_str(), F_OK) == 0;
            if (how == SIGNAL_IGNORED) { // ignored before, ignored still: the child goes on
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << signal_number;
            } else { // the signal ends the child as it would have without the guard
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << signal_number;
            }
            EXPECT_EQ(exists, how != SIGNAL_GUARDED) << signal_number << " case " << how;
            std::remove(path.c_str());
        }
    }
}

#endif

} // namespace
