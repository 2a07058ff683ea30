// The tools' shared module: the number rule, reading a position from words, setting it up with its
// move list (and what is refused, with which text), and the FEN check in front of the board's reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board_setup.h"
#include "board/fen.h"
#include "board/key.h"
#include "tool_args.h"

namespace {

std::vector<std::string> perft_fens() {
    std::ifstream in(std::string(VEXA_TEST_DATA) + "/perft.txt");
    std::vector<std::string> fens;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') fens.push_back(line.substr(0, line.find(" ;")));
    return fens;
}

std::string fen_of(const board *b) {
    char text[FEN_BUFFER_MIN];
    board_write_fen(b, text, sizeof text);
    return text;
}

// ---- numbers ----

TEST(ToolNumber, TheWholeTextIsDigitsWithinTheRange) {
    struct number_case {
        const char *text;
        uint64_t min, max;
        bool ok;
        uint64_t value;
    };
    const number_case cases[] = {
        {"0", 0, 64, true, 0},
        {"64", 0, 64, true, 64},
        {"007", 0, 64, true, 7},
        {"65", 0, 64, false, 0},
        {"3", 4, 1024, false, 0},
        {"4", 4, 1024, true, 4},
        {"18446744073709551615", 0, UINT64_MAX, true, UINT64_MAX},
        {"18446744073709551616", 0, UINT64_MAX, false, 0}, // beyond 64 bits
        {"99999999999999999999999", 0, UINT64_MAX, false, 0},
        {"", 0, 64, false, 0},
        {"+1", 0, 64, false, 0},
        {"-1", 0, 64, false, 0},
        {" 1", 0, 64, false, 0},
        {"1 ", 0, 64, false, 0},
        {"1x", 0, 64, false, 0},
        {"0x10", 0, 64, false, 0},
        {"1e2", 0, 1000, false, 0},
        {"1.0", 0, 64, false, 0},
    };
    for (const number_case &c : cases) {
        uint64_t value = 12345;
        EXPECT_EQ(tool_parse_number(c.text, c.min, c.max, &value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.ok ? c.value : 12345) << '"' << c.text << '"';
    }
    uint64_t value = 0;
    EXPECT_FALSE(tool_parse_number(nullptr, 0, 64, &value));
}

// ---- reading a position ----

TEST(ToolPosition, WordsGiveTheFenAndTheMoveList) {
    const std::string kings = "8/8/8/8/8/8/8/K1k5 w - - 0 1";
    struct position_case {
        std::vector<std::string> words;
        std::string fen;
        std::vector<std::string> moves;
    };
    const position_case cases[] = {
        {{"startpos"}, START_FEN, {}},
        {{"startpos", "moves"}, START_FEN, {}},
        {{"startpos", "moves", "e2e4", "e7e5"}, START_FEN, {"e2e4", "e7e5"}},
        {{"startpos moves e2e4 e7e5"}, START_FEN, {"e2e4", "e7e5"}},
        {{"startpos", "moves", "e2e4 e7e5", "g1f3"}, START_FEN, {"e2e4", "e7e5", "g1f3"}},
        {{"8/8/8/8/8/8/8/K1k5", "w", "-", "-", "0", "1"}, kings, {}},
        {{kings}, kings, {}},
        {{"  8/8/8/8/8/8/8/K1k5\tw -  - 0 1 "}, kings, {}},
        {{kings, "moves", "a1a2"}, kings, {"a1a2"}},
        {{kings + " moves a1a2 c1c2"}, kings, {"a1a2", "c1c2"}},
        {{"8/8/8/8/8/8/8/K1k5 w - -"}, "8/8/8/8/8/8/8/K1k5 w - -", {}},
    };
    for (const position_case &c : cases) {
        tool_position p;
        std::string error;
        ASSERT_TRUE(tool_read_position(c.words, &p, &error)) << c.words[0] << ": " << error;
        EXPECT_EQ(p.fen, c.fen) << c.words[0];
        EXPECT_EQ(p.moves, c.moves) << c.words[0];
    }
}

TEST(ToolPosition, ShapesThatAreNoPositionAreRefusedByName) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "no position given"},
        {{"", " "}, "no position given"},
        {{"startpos", "e2e4"}, "unexpected \"e2e4\" after startpos"},
        {{"startpos fen"}, "unexpected \"fen\" after startpos"},
    };
    for (const auto &[words, message] : cases) {
        tool_position p;
        std::string error;
        EXPECT_FALSE(tool_read_position(words, &p, &error)) << message;
        EXPECT_EQ(error, message);
    }
}

// ---- setting it up ----

// The moves are played on the board: the result is the position the same game reaches, with the
// position key the board computes afresh for it.
TEST(ToolPosition, MovesArePlayedInOrder) {
    board_tables_ready();
    struct played_case {
        std::string fen;
        std::vector<std::string> moves;
        std::string result;
    };
    const played_case cases[] = {
        {START_FEN, {}, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
        {START_FEN,
         {"e2e4", "e7e5", "g1f3", "b8c6"},
         "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1g1", "e8c8"}, "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 1"},
        {"8/P6k/8/8/8/8/8/K7 w - - 0 1", {"a7a8n"}, "N7/7k/8/8/8/8/8/K7 b - - 0 1"},
        {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", {"e2e4", "d4e3"}, "4k3/8/8/8/8/4p3/8/4K3 w - - 0 1"},
    };
    for (const played_case &c : cases) {
        board b;
        tool_refusal refusal;
        ASSERT_TRUE(tool_set_position({c.fen, c.moves}, &b, &refusal)) << refusal.message;
        EXPECT_EQ(fen_of(&b), c.result);
        EXPECT_EQ(b.position_key, key_compute(board_at(c.result.c_str()))) << c.result;
    }
}

TEST(ToolPosition, TheFirstRefusedTextIsNamed) {
    board_tables_ready();
    struct refused_case {
        std::string fen;
        std::vector<std::string> moves;
        int index;
        std::string message;
    };
    const std::string promotion = "8/P6k/8/8/8/8/8/K7 w - - 0 1";
    const std::string castling = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const refused_case cases[] = {
        {START_FEN, {"e2e4", "e2e4", "xx"}, 1, "illegal move \"e2e4\" (move 2 of the list)"},
        {START_FEN, {"e2e4", "xx"}, 1, "unknown move \"xx\" (move 2 of the list)"},
        {START_FEN, {"E2E4"}, 0, "unknown move \"E2E4\" (move 1 of the list)"},
        {START_FEN, {"e2e4q"}, 0, "illegal move \"e2e4q\" (move 1 of the list)"},
        {START_FEN, {"e2e4x"}, 0, "unknown move \"e2e4x\" (move 1 of the list)"},
        {START_FEN, {"e2e4 "}, 0, "unknown move \"e2e4 \" (move 1 of the list)"},
        {promotion, {"a7a8"}, 0, "illegal move \"a7a8\" (move 1 of the list)"},
        {castling, {"e1h1"}, 0, "illegal move \"e1h1\" (move 1 of the list)"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",
         {},
         -1,
         "bad FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq\""},
        {std::string(START_FEN) + " 7", {}, -1, "bad FEN \"" + std::string(START_FEN) + " 7\""},
        {"8/8/8/8/8/8/8/K1k5 w - - x 1", {}, -1, "bad FEN \"8/8/8/8/8/8/8/K1k5 w - - x 1\""},
        {"8/8/8/8/8/8/8/K1k5 w - - 0 y", {}, -1, "bad FEN \"8/8/8/8/8/8/8/K1k5 w - - 0 y\""},
        {"4k3/8/8/8/8/8/8/4K2k w - - 0 1", {"e1e2"}, -1, "bad FEN \"4k3/8/8/8/8/8/8/4K2k w - - 0 1\""},
        {"", {}, -1, "bad FEN \"\""},
    };
    for (const refused_case &c : cases) {
        board b;
        tool_refusal refusal;
        EXPECT_FALSE(tool_set_position({c.fen, c.moves}, &b, &refusal)) << c.message;
        EXPECT_EQ(refusal.message, c.message);
        EXPECT_EQ(refusal.move_index, c.index) << c.message;
        EXPECT_EQ(refusal.text, c.index < 0 ? c.fen : c.moves[static_cast<size_t>(c.index)]) << c.message;
    }
}

// A long refused text is cut short in the message.
TEST(ToolPosition, LongTextsAreCutShort) {
    const std::string quoted = tool_quoted(std::string(300, 'Q'));
    EXPECT_EQ(quoted, "\"" + std::string(100, 'Q') + "...\"");
    EXPECT_EQ(tool_quoted("e2e4"), "\"e2e4\"");
}

// A reader of the tool's own supplies its moves, and its answer decides.
TEST(ToolPosition, AnotherMoveReaderIsUsed) {
    board_tables_ready();
    auto only_ambiguity = [](const std::string &, board *, move *) { return TOOL_MOVE_AMBIGUOUS; };
    board b;
    tool_refusal refusal;
    EXPECT_FALSE(tool_set_position({START_FEN, {"Nd2"}}, &b, &refusal, only_ambiguity));
    EXPECT_EQ(refusal.message, "ambiguous move \"Nd2\" (move 1 of the list)");
    EXPECT_TRUE(tool_set_position({START_FEN, {}}, &b, &refusal, only_ambiguity));
}

// ---- the FEN check ----

// Each refused text breaks one rule that makes the board's reader end the process, and the board's
// reader is the oracle: it ends the process on every refused text and reads every accepted one.
TEST(ToolFenCheck, AgreesWithTheBoardsReader) {
    board_tables_ready();
    const char *bad[] = {
        "",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",               // no side
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -",      // bad side
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1",   // short rank
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1", // long rank
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",           // seven ranks
        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // bad digit
        "rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // bad letter
        "rnbqkbnr/pppppppp/72/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", // nine squares
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkqX - 0 1", // castling field
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1", // en passant rank for White
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq i6 0 1", // en passant file
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",        // no en-passant field
        "rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1",    // no black king
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKKBNR w kq - 0 1",    // two white kings
        "4k3/8/8/8/8/8/PPPPPPPP/P3K3 w - - 0 1",                     // pawn on the first rank
        "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1",                     // nine pawns
        "4k3/8/8/8/QQQQQQQQ/QQQQQQQQ/Q7/4K3 w - - 0 1",              // seventeen pieces
        "4k3/8/8/8/NNNNNNNN/QQQQQQQ1/PPPPPPPP/4K3 w - - 0 1",        // sixteen plus eight pawns
        "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",                           // Black in check, White to move
    };
    for (const char *fen : bad) {
        EXPECT_FALSE(tool_fen_check(fen)) << fen;
        board b;
        EXPECT_EXIT(board_from_fen(&b, fen), testing::ExitedWithCode(1), "") << fen;
    }
    const char *good[] = {
        "4K3/8/8/8/8/8/8/4k3 b - - 0 1",     "4k3/8/8/8/8/8/8/4K3 w - - 0", "4k3/8/8/8/8/8/8/4K3 w - -",
        "4k3/8/8/8/8/8/8/4K3 w KQkq e6 0 1", // unusable rights and square are dropped, not refused
        "4k3/4r3/8/8/8/8/8/4K3 w - - 0 1",   // the side to move may be in check
    };
    for (const char *fen : good) {
        EXPECT_TRUE(tool_fen_check(fen)) << fen;
        board_at(fen); // would end the test program if the board refused it
    }
    for (const std::string &fen : perft_fens()) EXPECT_TRUE(tool_fen_check(fen.c_str())) << fen;
}

} // namespace
