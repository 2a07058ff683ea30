// Pawn structure: rank masks, pawn entries, the weight and the table.
#include <gtest/gtest.h>

#include <bit>

#include "eval_setup.h"
#include "search/pool.h"
#include "search/thread.h"

namespace {

class PawnTest : public ::testing::Test {
  protected:
    void SetUp() override { eval_tables_ready(); }
    void TearDown() override { eval_set_option("Pawn Structure", "100"); }
};

TEST_F(PawnTest, RankMasks) {
    const int row_of_rank[9] = {0, 4, 5, 6, 7, 8, 9, 10, 11};
    const struct {
        int rank, below, at_or_below, above, at_or_above, ahead1, ahead2, ahead3;
    } cases[] = {
        {1, 0x00, 0x01, 0xFE, 0xFF, 0x02, 0x06, 0x0E}, {2, 0x01, 0x03, 0xFC, 0xFE, 0x04, 0x0C, 0x1C},
        {6, 0x1F, 0x3F, 0xC0, 0xE0, 0x40, 0xC0, 0xC0}, {7, 0x3F, 0x7F, 0x80, 0xC0, 0x80, 0x80, 0x80},
        {8, 0x7F, 0xFF, 0x00, 0x80, 0x00, 0x00, 0x00},
    };
    for (const auto &c : cases) {
        const int row = row_of_rank[c.rank];
        SCOPED_TRACE(c.rank);
        EXPECT_EQ(rank_bit[row], 1 << (c.rank - 1));
        EXPECT_EQ(ranks_below[row], c.below);
        EXPECT_EQ(ranks_at_or_below[row], c.at_or_below);
        EXPECT_EQ(ranks_above[row], c.above);
        EXPECT_EQ(ranks_at_or_above[row], c.at_or_above);
        EXPECT_EQ(ranks_ahead_1[row], c.ahead1);
        EXPECT_EQ(ranks_ahead_2[row], c.ahead2);
        EXPECT_EQ(ranks_ahead_3[row], c.ahead3);
    }
    // Rows off the board hold no ranks, so neighbours of the a- and h-files read as empty.
    EXPECT_EQ(rank_bit[3] | rank_bit[12] | ranks_above[3] | ranks_below[12], 0);

    const struct {
        int mask, first, last, count, reverse;
    } masks[] = {
        {0x00, 11, 4, 0, 0x00}, {0x01, 4, 4, 1, 0x80},  {0x80, 11, 11, 1, 0x01},
        {0x12, 5, 8, 2, 0x48},  {0xFF, 4, 11, 8, 0xFF}, {0x0E, 5, 7, 3, 0x70},
    };
    for (const auto &m : masks) {
        SCOPED_TRACE(m.mask);
        EXPECT_EQ(first_bit[m.mask], m.first);
        EXPECT_EQ(last_bit[m.mask], m.last);
        EXPECT_EQ(bit_count[m.mask], m.count);
        EXPECT_EQ(bit_reverse[m.mask], m.reverse);
    }
}

// Every mask of the 256-entry tables, against the bit operations of the library.
TEST_F(PawnTest, MaskTablesAgreeWithBitOperations) {
    for (unsigned mask = 0; mask < 256; mask++) {
        const uint8_t m = static_cast<uint8_t>(mask);
        unsigned reversed = 0;
        for (int k = 0; k < 8; k++) reversed |= ((mask >> k) & 1) << (7 - k);
        EXPECT_EQ(bit_count[mask], std::popcount(m)) << mask;
        EXPECT_EQ(first_bit[mask], m ? 4 + std::countr_zero(m) : 11) << mask;
        EXPECT_EQ(last_bit[mask], m ? 11 - std::countl_zero(m) : 4) << mask;
        EXPECT_EQ(bit_reverse[mask], static_cast<int32_t>(reversed)) << mask;
    }
}

TEST_F(PawnTest, RankBonus) {
    const struct {
        int min, max, rank, value;
    } cases[] = {{5, 55, 5, 20},  {10, 110, 5, 40}, {10, 70, 5, 28}, {0, 210, 5, 63},
                 {10, 70, 3, 10}, {10, 70, 7, 70},  {10, 70, 8, 10}, {10, 70, 4, 16}};
    for (const auto &c : cases) EXPECT_EQ(rank_bonus(c.min, c.max, c.rank + 3), c.value) << c.rank;
}

struct pawn_case {
    const char *fen;
    int opening, endgame;
    int passed_white, passed_black, second_white, second_black, single_white, single_black;
};

// Squares as stored in single_file_square: relative row * 16 + column.
constexpr int rel(int file, int rank) {
    return (rank + 3) * 16 + file + 4;
}

const pawn_case pawn_cases[] = {
    // No pawns at all.
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0, 0, 0, 0, 0, 0, 0},
    // A lone pawn: isolated, open and passed.
    {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", -20, -20, 0x10, 0, 0, 0, rel(4, 4), 0},
    // e2 isolated but not open; e3 doubled, isolated and open.
    {"4k3/8/8/8/8/4P3/4P3/4K3 w - - 0 1", -40, -60, 0x10, 0, 1, 0, rel(4, 3), 0},
    // Side by side: 2 + 2 + 2 each for the connection, halved.
    {"4k3/8/8/8/3PP3/8/8/4K3 w - - 0 1", 6, 6, 0x18, 0, 0, 0, 0, 0},
    // c2 with an own pawn on b4 only: not backward, both passed, not connected.
    {"4k3/8/8/8/1P6/8/2P5/4K3 w - - 0 1", 0, 0, 0x06, 0, 1, 0, 0, 0},
    // ... a black pawn on d5 makes c2 backward (open) and d5 isolated (open).
    {"4k3/8/8/3p4/1P6/8/2P5/4K3 w - - 0 1", 4, 10, 0x02, 0, 1, 0, 0, 0},
    // ... so does an own pawn on c3 (c2 backward, not open; c3 doubled).
    {"4k3/8/8/8/1P6/2P5/2P5/4K3 w - - 0 1", -16, -28, 0x06, 0, 1, 0, 0, 0},
    // An own pawn exactly one rank ahead on the next file: c3 backward only with d5 there.
    {"4k3/8/8/8/1P6/2P5/8/4K3 w - - 0 1", 2, 2, 0x06, 0, 0, 0, 0, 0},
    {"4k3/8/8/3p4/1P6/2P5/8/4K3 w - - 0 1", 6, 12, 0x02, 0, 0, 0, 0, 0},
    // A candidate on c5; Black's b6 is isolated and blocked, and its single file is watched.
    {"4k3/8/1p6/2P5/1P6/8/8/4K3 w - - 0 1", 34, 64, 0, 0, 0, 0, 0, 0},
    // Candidate counted file by file: c4 and e4 support d5 against c6 and e7.
    {"4k3/4p3/2p5/3P4/2P1P3/8/8/4K3 w - - 0 1", 48, 88, 0, 0, 0, 1, 0, 0},
    // Single files: an enemy pawn behind the rearmost pawn does not matter, one ahead does.
    {"4k3/8/8/7P/8/7P/6p1/4K3 w - - 0 1", -20, -40, 0x80, 0x40, 0, 0, rel(7, 5), rel(6, 7)},
    {"4k3/8/8/7P/6p1/7P/8/4K3 w - - 0 1", -20, -40, 0x80, 0, 0, 0, 0, 0},
};

TEST_F(PawnTest, Entries) {
    for (const pawn_case &c : pawn_cases) {
        SCOPED_TRACE(c.fen);
        test_board t(c.fen);
        pawn_entry e;
        pawn_compute(&e, &t.b, test_weights());
        EXPECT_EQ(e.opening, c.opening);
        EXPECT_EQ(e.endgame, c.endgame);
        EXPECT_EQ(e.passed_files[WHITE], c.passed_white);
        EXPECT_EQ(e.passed_files[BLACK], c.passed_black);
        EXPECT_EQ(e.second_rank_flags[WHITE], c.second_white);
        EXPECT_EQ(e.second_rank_flags[BLACK], c.second_black);
        EXPECT_EQ(e.single_file_square[WHITE], c.single_white);
        EXPECT_EQ(e.single_file_square[BLACK], c.single_black);

        // The mirror image gives the same entry with the colours swapped.
        test_board m(mirror_fen(c.fen).c_str());
        pawn_entry f;
        pawn_compute(&f, &m.b, test_weights());
        EXPECT_EQ(f.opening, -c.opening);
        EXPECT_EQ(f.endgame, -c.endgame);
        EXPECT_EQ(f.passed_files[BLACK], c.passed_white);
        EXPECT_EQ(f.passed_files[WHITE], c.passed_black);
        EXPECT_EQ(f.second_rank_flags[BLACK], c.second_white);
        EXPECT_EQ(f.second_rank_flags[WHITE], c.second_black);
        EXPECT_EQ(f.single_file_square[BLACK], c.single_white);
        EXPECT_EQ(f.single_file_square[WHITE], c.single_black);
    }
}

TEST_F(PawnTest, WeightScalesOnlyTheValues) {
    const struct {
        const char *percent;
        int opening, endgame;
    } cases[] = {{"100", -40, -60}, {"0", 0, 0}, {"50", -20, -30}, {"400", -160, -240}, {"33", -13, -19}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.percent);
        eval_set_option("Pawn Structure", c.percent);
        test_board t("4k3/8/8/8/8/4P3/4P3/4K3 w - - 0 1");
        pawn_entry e;
        pawn_probe(&e, &t.b, test_cache().pawns, test_weights());
        EXPECT_EQ(e.opening, c.opening);
        EXPECT_EQ(e.endgame, c.endgame);
        EXPECT_EQ(e.passed_files[WHITE], 0x10);
        EXPECT_EQ(e.second_rank_flags[WHITE], 1);
        EXPECT_EQ(e.single_file_square[WHITE], rel(4, 3));
    }
}

// A cached entry holds values of the weights it was made with: setting a weight gives every search
// thread's evaluation the new weights and empties its caches, so that no evaluation mixes old and
// new weights; a thread made afterwards takes them too.
TEST_F(PawnTest, WeightChangeReachesEveryThread) {
    threads_resize(test_engine().pool, 2);
    test_board t("4k3/8/8/8/4P3/8/8/4K3 w - - 0 1");
    pawn_entry e;
    auto probe = [&](int i) {
        eval_cache &own = test_engine().pool.threads[i].eval;
        pawn_probe(&e, &t.b, own.pawns, own.weights);
    };
    for (int i = 0; i < 2; i++) {
        probe(i);
        EXPECT_EQ(e.opening, -20);
        EXPECT_EQ(e.lock, static_cast<uint32_t>(t.b.pawn_key >> 32));
    }
    ASSERT_TRUE(option_set(test_engine(), "Pawn Structure", "0"));
    threads_resize(test_engine().pool, 3);
    for (int i = 0; i < 3; i++) {
        probe(i);
        EXPECT_EQ(e.opening, 0) << "thread " << i;
    }
    threads_resize(test_engine().pool, 1);
}

// Every search thread gets caches of its own; a thread count out of range is brought into it.
TEST_F(PawnTest, PerThreadCaches) {
    const struct { int threads, made; } cases[] = {{3, 3}, {1, 1}, {64, 64}, {100, 64}, {0, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.threads);
        threads_resize(test_engine().pool, c.threads);
        EXPECT_EQ(threads_count(test_engine().pool), c.made);
        for (int i = 0; i < THREAD_SLOTS; i++) {
            const bool used = i < c.made;
            EXPECT_EQ(test_engine().pool.threads[i].eval.pawns.entries != nullptr, used);
            EXPECT_EQ(test_engine().pool.threads[i].eval.materials.entries != nullptr, used);
        }
        test_board t("4k3/8/8/8/4P3/8/8/4K3 w - - 0 1");
        pawn_entry e;
        pawn_probe(&e, &t.b, test_engine().pool.threads[c.made - 1].eval.pawns, test_weights());
        EXPECT_EQ(test_engine()
                      .pool.threads[c.made - 1]
                      .eval.pawns.entries[t.b.pawn_key & (PAWN_TABLE_SIZE - 1)]
                      .lock,
                  e.lock);
        if (c.made > 1) {
            EXPECT_EQ(
                test_engine().pool.threads[0].eval.pawns.entries[t.b.pawn_key & (PAWN_TABLE_SIZE - 1)].lock,
                0u);
        }
    }
    threads_resize(test_engine().pool, 1);
}

} // namespace
