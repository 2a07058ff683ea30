// The tablebase adapter: the bitboards it hands the library, against positions whose bitboards are
// known by their squares; its WDL probes and root restriction on the tables of tests/data/syzygy,
// against results known for those endings. Skipped in a build without libfathom.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "board_setup.h"
#include "board/movegen.h"
#include "search/tablebase.h"

namespace {

constexpr uint64_t bit(int file, int rank) {
    return uint64_t{1} << (8 * rank + file);
}

class TablebaseTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (TABLEBASE_BUILT) census = tablebase_load(VEXA_TEST_DATA "/syzygy");
    }
    static void TearDownTestSuite() {
        // Stops the probes; the tables stay mapped (see tablebase_load).
        tablebase_load("");
    }
    void SetUp() override {
        if (!TABLEBASE_BUILT) GTEST_SKIP() << "built without libfathom";
        tablebase_load(VEXA_TEST_DATA "/syzygy");
    }
    static tablebase_census census;
};
tablebase_census TablebaseTest::census{};

TEST_F(TablebaseTest, LoadCountsTheTables) {
    EXPECT_EQ(census.wdl_tables, 5);
    EXPECT_EQ(census.dtz_tables, 5);
    EXPECT_EQ(census.largest, 3);
    EXPECT_EQ(tablebase_largest(), 3);
    const tablebase_census none = tablebase_load("/no/such/directory");
    EXPECT_EQ(none.largest, 0);
    EXPECT_EQ(tablebase_largest(), 0);
    int wdl = 9;
    test_board krk("8/8/8/4k3/8/8/8/R3K3 w - - 0 1");
    EXPECT_FALSE(tablebase_probe_wdl(&krk.b, &wdl)); // no tables: no answer
    EXPECT_EQ(tablebase_load(VEXA_TEST_DATA "/syzygy").largest, 3);
}

TEST_F(TablebaseTest, BitboardsNameTheSquares) {
    test_board start;
    const tablebase_bitboards s = tablebase_bitboards_of(&start.b);
    EXPECT_EQ(s.white, 0x000000000000FFFFull);
    EXPECT_EQ(s.black, 0xFFFF000000000000ull);
    EXPECT_EQ(s.kings, bit(4, 0) | bit(4, 7));
    EXPECT_EQ(s.queens, bit(3, 0) | bit(3, 7));
    EXPECT_EQ(s.rooks, bit(0, 0) | bit(7, 0) | bit(0, 7) | bit(7, 7));
    EXPECT_EQ(s.bishops, bit(2, 0) | bit(5, 0) | bit(2, 7) | bit(5, 7));
    EXPECT_EQ(s.knights, bit(1, 0) | bit(6, 0) | bit(1, 7) | bit(6, 7));
    EXPECT_EQ(s.pawns, 0x00FF00000000FF00ull);
    EXPECT_EQ(s.en_passant, 0u);

    // Black may take on d3 en passant: the library gets d3 = 19.
    test_board ep("4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1");
    const tablebase_bitboards e = tablebase_bitboards_of(&ep.b);
    EXPECT_EQ(e.en_passant, 19u);
    EXPECT_EQ(e.pawns, bit(3, 3) | bit(4, 3));
    EXPECT_EQ(e.white, bit(3, 3) | bit(4, 0));
    EXPECT_EQ(e.black, bit(4, 3) | bit(4, 7));
}

TEST_F(TablebaseTest, WdlProbesGiveTheKnownResults) {
    struct row {
        const char *fen;
        bool answers;
        int wdl;
    };
    const std::vector<row> rows = {
        {"8/8/8/4k3/8/8/8/R3K3 w - - 0 1", true, TABLEBASE_WIN},
        {"8/8/8/8/8/2k5/8/K6R b - - 0 1", true, TABLEBASE_LOSS},
        {"8/8/8/3k4/8/8/8/KQ6 w - - 0 1", true, TABLEBASE_WIN},
        {"8/8/8/8/8/8/1kR5/7K b - - 0 1", true, TABLEBASE_DRAW}, // the rook falls
        {"8/8/8/3k4/8/3B4/8/K7 w - - 0 1", true, TABLEBASE_DRAW},
        {"8/8/8/3k4/8/3N4/8/K7 b - - 0 1", true, TABLEBASE_DRAW},
        {"8/8/8/8/1k3P2/8/8/4K3 w - - 0 1", true, TABLEBASE_WIN},
        {"8/8/8/8/4k3/8/4P3/4K3 w - - 0 1", true, TABLEBASE_DRAW},
        {"8/8/8/4k3/8/8/8/R3K3 w - - 1 1", false, 0},    // the half-move clock is not 0
        {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", false, 0},    // castling rights
        {"8/8/3k4/8/3r4/8/3Q4/3K4 w - - 0 1", false, 0}, // four men
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false, 0},
    };
    for (const row &r : rows) {
        test_board t(r.fen);
        int wdl = 99;
        EXPECT_EQ(tablebase_probe_wdl(&t.b, &wdl), r.answers) << r.fen;
        if (r.answers) { EXPECT_EQ(wdl, r.wdl) << r.fen; }
    }
}

// The moves the root keeps, as text, sorted.
std::vector<std::string> kept_moves(const char *fen, bool rule50, bool *probed) {
    test_board t(fen);
    move_list list;
    collect_legal_moves(&list, &t.b);
    tablebase_root_verdict verdict;
    *probed = tablebase_restrict_root(&t.b, rule50, &list, &verdict);
    std::vector<std::string> text;
    for (int i = 0; i < list.size; i++) {
        char buffer[8];
        move_write_text(list.move[i], buffer, sizeof buffer);
        text.emplace_back(buffer);
    }
    std::sort(text.begin(), text.end());
    return text;
}

TEST_F(TablebaseTest, RootKeepsTheMovesOfTheBestResult) {
    struct row {
        const char *fen;
        bool rule50;
        std::vector<std::string> kept;
    };
    // The moves' results and DTZ as fathom gives them.
    const std::vector<row> rows = {
        // Only the capture draws.
        {"8/8/8/8/8/8/1kR5/7K b - - 0 1", true, {"b2c2"}},
        // At clock 70 the rook's moves to b1 and c1 spoil the win by the 50-move rule (DTZ 31); of the
        // moves that win, Ra5 and Ke2 come nearest to the mate (DTZ 27, the others 29), with the
        // rule or without it; at clock 80 every move is a cursed win, the nearest still kept.
        {"8/8/8/4k3/8/8/8/R3K3 w - - 70 1", true, {"a1a5", "e1e2"}},
        {"8/8/8/4k3/8/8/8/R3K3 w - - 70 1", false, {"a1a5", "e1e2"}},
        {"8/8/8/4k3/8/8/8/R3K3 w - - 80 1", true, {"a1a5", "e1e2"}},
        // Lost: Kd4 holds out longest (DTZ 30, the others 20 to 28); at clock 90 it is a blessed loss
        // as every move is.
        {"8/8/8/8/8/2k5/8/K6R b - - 0 1", true, {"c3d4"}},
        {"8/8/8/8/8/2k5/8/K6R b - - 90 1", true, {"c3d4"}},
        // A promotion to a queen or a rook wins and zeroes the clock (DTZ 1; the king's moves 3); to
        // a bishop or a knight it draws.
        {"8/1P6/8/7k/8/8/8/K7 w - - 0 1", true, {"b7b8q", "b7b8r"}},
    };
    for (const row &r : rows) {
        bool probed = false;
        EXPECT_EQ(kept_moves(r.fen, r.rule50, &probed), r.kept) << r.fen;
        EXPECT_TRUE(probed) << r.fen;
    }
    bool probed = true;
    kept_moves("8/8/3k4/8/3r4/8/3Q4/3K4 w - - 0 1", true, &probed);
    EXPECT_FALSE(probed);
}

} // namespace
