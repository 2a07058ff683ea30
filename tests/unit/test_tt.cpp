// The transposition table: sizing, the replacement rule, generations, the
// fullness report and the score conversions.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "board_setup.h"
#include "search/pv.h"
#include "search/score.h"
#include "search/tt.h"
#include "uci/info.h"
#include "uci/option.h"

namespace {

// Keys that share one cluster: same low bits, different high bits.
hash_key cluster_key(int j) {
    // Bit 40 lies far above the 18 index bits of the 4 MB table the fixture allocates (mask
    // 0x3FFFF), so changing j changes the part of the key that tells entries apart but not where
    // the search for it starts. Key 0 is 0x10000005A5A, key 1 is 0x20000005A5A.
    return 0x5A5Aull + (static_cast<hash_key>(j + 1) << 40);
}

// The table the tests store into.
tt_table tested_table;

// Gives each test a newly allocated 4 MB table (262144 entries plus three) in the shared
// tested_table and releases it afterwards. The TtSize tests use the same global without this
// fixture, so they have to allocate and release it themselves.
class TtTest : public ::testing::Test {
  protected:
    void SetUp() override { tt_allocate_megabytes(tested_table, 4); }
    void TearDown() override { tt_release(tested_table); }

    // For keys that must be present. A miss is recorded with EXPECT_TRUE, which does not stop the
    // test, so the caller still gets a hit to compare; the key is printed in hex to show which
    // probe failed.
    static tt_hit probe(hash_key key) {
        // Fields the probe must overwrite.
        tt_hit hit{static_cast<move>(0xFFFF), -1, -1, -1};
        EXPECT_TRUE(tt_probe(tested_table, key, &hit)) << std::hex << key;
        return hit;
    }
};

TEST(TtSize, EntriesFollowHashClamped) {
    struct row {
        int megabytes;
        uint32_t entries;
    };
    // Both maxima follow from 65536 entries per megabyte: 16384 MB gives 2^30, and 2^26
    // corresponds to 1024 MB.
    const uint32_t max_entries = TT_MAX_MB == 16384 ? 1u << 30 : 1u << 26;
    // Sizes round down to a power of two: 100 MB would hold 6553600 entries and gets 4194304, the
    // same as 64 MB. Requests below 4 MB do not shrink the table but fall back to 2^20 entries,
    // more than 4 MB gives, and requests above TT_MAX_MB get the maximum.
    const std::vector<row> rows = {
        {4, 1u << 18},          {64, 4194304},  {100, 4194304},           {3, 1u << 20},
        {0, 1u << 20},          {-7, 1u << 20}, {TT_MAX_MB, max_entries}, {TT_MAX_MB + 1, max_entries},
        {1 << 30, max_entries},
    };
    for (const row &r : rows) EXPECT_EQ(tt_entry_count_for(r.megabytes), r.entries) << r.megabytes << " MB";
}

TEST(TtSize, AllocationHasThreeExtraEntriesAndMask) {
    for (int megabytes : {4, 64, 100}) {
        tt_allocate_megabytes(tested_table, megabytes);
        // p is a power of two, so p - 1 works as an index mask. Four consecutive entries starting
        // at the highest masked index, p - 1, end at p + 2, which is the last index of a table of
        // p + 3 entries; without the three extra ones they would run past the end.
        const uint32_t p = tt_entry_count_for(megabytes);
        EXPECT_EQ(tested_table.size, p + 3);
        EXPECT_EQ(tested_table.mask, p - 1);
        // The last of the extra entries is inspected because a clearing loop that stopped at p
        // would leave it uninitialised.
        const tt_entry &last = tested_table.entries[tested_table.size - 1];
        EXPECT_EQ(last.depth, TT_DEPTH_CLEARED);
        EXPECT_EQ(last.key, 0u);
        tt_release(tested_table);
        EXPECT_EQ(tested_table.entries, nullptr);
        EXPECT_EQ(tested_table.size, 0u);
    }
}

TEST_F(TtTest, ProbeMissesUntilStored) {
    tt_hit hit{};
    EXPECT_FALSE(tt_probe(tested_table, cluster_key(0), &hit));
    tt_store(tested_table, cluster_key(0), 0x31C, 5, TT_BOUND_EXACT, -1234);
    hit = probe(cluster_key(0));
    EXPECT_EQ(hit.move, 0x31C);
    EXPECT_EQ(hit.depth, 5);
    EXPECT_EQ(hit.bound, TT_BOUND_EXACT);
    EXPECT_EQ(hit.value, -1234);
    // Key 1 shares its low bits with the stored key 0, so a hit here would mean that the high bits
    // are not compared.
    EXPECT_FALSE(tt_probe(tested_table, cluster_key(1), &hit));
}

TEST_F(TtTest, SamePositionUpdates) {
    struct row {
        const char *what;
        int move1, depth1, bound1, value1;
        int move2, depth2, bound2, value2;
        int move, depth, bound, value; // expected
    };
    // Result and move are decided separately. In the first row depth 3 meets depth 8 and changes
    // nothing; in the second the same shallow store still supplies its move because the old one
    // was 0. In the last row a depth 0 result displaces the TT_DEPTH_PV entry, yet its move 0
    // leaves 0x31C in place.
    const std::vector<row> rows = {
        {"shallower keeps the deeper result and its move", 0x31C, 8, 3, 100, 0x106, 3, 2, 50, 0x31C, 8, 3,
         100},
        {"shallower fills in a missing move", 0, 8, 1, -40, 0x106, 3, 2, 50, 0x106, 8, 1, -40},
        {"equal depth replaces the result", 0x31C, 4, 3, 100, 0x106, 4, 1, -7, 0x106, 4, 1, -7},
        {"move 0 keeps the old move", 0x31C, 3, 3, 100, 0, 5, 1, -20, 0x31C, 5, 1, -20},
        {"a real result replaces a variation entry", 0x31C, TT_DEPTH_PV, 0, -30000, 0, 0, 1, 10, 0x31C, 0, 1,
         10},
    };
    for (const row &r : rows) {
        // The rows reuse one key, so the entry left by the row before must go first, or the first
        // store would itself be an update.
        tt_clear(tested_table);
        tt_next_generation(tested_table);
        tt_store(tested_table, cluster_key(0), r.move1, r.depth1, r.bound1, r.value1);
        tt_store(tested_table, cluster_key(0), r.move2, r.depth2, r.bound2, r.value2);
        const tt_hit hit = probe(cluster_key(0));
        EXPECT_EQ(hit.move, r.move) << r.what;
        EXPECT_EQ(hit.depth, r.depth) << r.what;
        EXPECT_EQ(hit.bound, r.bound) << r.what;
        EXPECT_EQ(hit.value, r.value) << r.what;
    }
}

TEST_F(TtTest, VariationEntryCarriesNoBound) {
    tt_next_generation(tested_table);
    tt_store(tested_table, cluster_key(0), 0x31C, TT_DEPTH_PV, TT_BOUND_NONE, -30000);
    const tt_hit hit = probe(cluster_key(0));
    EXPECT_EQ(hit.bound, TT_BOUND_NONE);
    EXPECT_EQ(hit.depth, TT_DEPTH_PV);
    EXPECT_EQ(hit.move, 0x31C);
}

TEST_F(TtTest, VictimOrder) {
    struct row {
        const char *what;
        int generations_before[4]; // new generations opened before filling each slot
        int depth[4];
        int bound[4];
        int generations_after; // new generations opened before the new store
        int victim;
    };
    // Age counts first, then depth, then bound, then slot order. In "older of two old ones" the
    // slots are written in generations 1, 2, 3 and 3 and the new store comes in 5, so slot 0 is
    // the oldest. In the last row slot 0 is written in generation 1 and the others in 2; fifteen
    // more make 17, which wraps to 1, so slot 0 looks current and the first of the others goes.
    const std::vector<row> rows = {
        {"shallowest", {1, 0, 0, 0}, {5, 3, 7, 4}, {3, 3, 3, 3}, 0, 1},
        {"smaller bound among equal depths", {1, 0, 0, 0}, {3, 3, 3, 3}, {3, 2, 1, 3}, 0, 2},
        {"first of equals", {1, 0, 0, 0}, {2, 2, 2, 2}, {2, 2, 2, 2}, 0, 0},
        {"older before shallower", {1, 1, 0, 0}, {30, 0, 0, 0}, {3, 0, 0, 0}, 0, 0},
        {"older of two old ones", {1, 1, 1, 0}, {0, 0, 0, 0}, {3, 3, 3, 3}, 2, 0},
        {"variation entry before a quiescence result",
         {1, 0, 0, 0},
         {0, 0, TT_DEPTH_PV, 0},
         {1, 1, 0, 1},
         0,
         2},
        {"sixteen searches on, an entry is current again", {1, 1, 0, 0}, {0, 0, 0, 0}, {3, 3, 3, 3}, 15, 1},
    };
    for (const row &r : rows) {
        tt_clear(tested_table);
        for (int slot = 0; slot < 4; ++slot) {
            // Generations advance before the store, so the count given for a slot also moves all
            // the slots after it. The leading 1 in each row takes the table from the generation 0
            // that clearing leaves to generation 1.
            for (int g = 0; g < r.generations_before[slot]; ++g) tt_next_generation(tested_table);
            tt_store(tested_table, cluster_key(slot), 0x31C, r.depth[slot], r.bound[slot], 0);
        }
        for (int g = 0; g < r.generations_after; ++g) tt_next_generation(tested_table);
        tt_store(tested_table, cluster_key(4), 0x106, 1, TT_BOUND_EXACT, 0);
        tt_hit hit{};
        EXPECT_TRUE(tt_probe(tested_table, cluster_key(4), &hit)) << r.what;
        // Exactly one old key may be gone. This also shows that the four filling stores took
        // separate slots, since a key overwritten during filling would be missing as well.
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_EQ(tt_probe(tested_table, cluster_key(slot), &hit), slot != r.victim)
                << r.what << ", slot " << slot;
    }
}

TEST_F(TtTest, GenerationWrapsAfterSixteenSearches) {
    tt_next_generation(tested_table);
    const int start = tested_table.generation.load();
    tt_store(tested_table, cluster_key(0), 0x31C, 4, TT_BOUND_EXACT, 0);
    for (int i = 0; i < 16; ++i) tt_next_generation(tested_table);
    EXPECT_EQ(tested_table.generation.load(), start);
    // Ages are taken modulo 16: with the current generation back at start, entries marked start +
    // 1 were written 15 generations ago, the greatest age there is. The & 15 keeps the index
    // inside the table when start is 15.
    EXPECT_EQ(tested_table.age[start].load(), 0);
    EXPECT_EQ(tested_table.age[(start + 1) & 15].load(), 15);
    // The old entry counts as written in this generation already.
    tt_store(tested_table, cluster_key(0), 0x31C, 5, TT_BOUND_EXACT, 0);
    // The count restarted with the new generation, and a store into an entry already marked with
    // the current number does not add to it, so it stays 0 although the entry is sixteen searches
    // old.
    EXPECT_EQ(tt_used(tested_table), 0);
}

TEST_F(TtTest, UsedCountsEachEntryOncePerGeneration) {
    tt_next_generation(tested_table);
    tt_store(tested_table, cluster_key(0), 0, 1, 1, 0);
    tt_store(tested_table, cluster_key(0), 0, 2, 1, 0); // same entry, same generation
    tt_store(tested_table, cluster_key(1), 0, 1, 1, 0);
    EXPECT_EQ(tt_used(tested_table), 2);
    tt_next_generation(tested_table);
    EXPECT_EQ(tt_used(tested_table), 0);
    // Depth 0 does not replace the stored depth 2 result, but the entry is marked with the new
    // generation and therefore counted.
    tt_store(tested_table, cluster_key(0), 0, 0, 1, 0); // shallower, but refreshed
    EXPECT_EQ(tt_used(tested_table), 1);
}

TEST_F(TtTest, FullnessReport) {
    tt_next_generation(tested_table);
    // 263 entries of 262147 are 1.003 per mille.
    for (int i = 0; i < 263; ++i) tt_store(tested_table, static_cast<hash_key>(i + 1) * 4, 0, 1, 1, 0);
    search_progress progress{0.0, 0, 0, 0.0, 0.0, 0.0};
    testing::internal::CaptureStdout();
    progress.table_fullness = tt_fullness_per_mille(tested_table);
    report_progress_lines(progress);
    tt_next_generation(tested_table);
    progress.table_fullness = tt_fullness_per_mille(tested_table);
    report_progress_lines(progress);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "info time 0 nodes 0 nps 0 cpuload 0\ninfo hashfull 1\n"
              "info time 0 nodes 0 nps 0 cpuload 0\ninfo hashfull 0\n");
    // Two threads that refresh the same entries both count them: the figure shown stays per mille.
    const int size = static_cast<int>(tested_table.size);
    // The counts are kept in several counters that are added up. With 262147 in one and 5242 in
    // the other the sum is about 1020 per mille; the function returns that unclamped, and the
    // limit of 1000 is applied when the line is printed.
    tested_table.used[0].count = size;
    tested_table.used[1].count = size / 50;
    EXPECT_GT(tt_fullness_per_mille(tested_table), 1000.0);
    testing::internal::CaptureStdout();
    progress.table_fullness = tt_fullness_per_mille(tested_table);
    report_progress_lines(progress);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "info time 0 nodes 0 nps 0 cpuload 0\ninfo hashfull 1000\n");
    // Starts the count again, so the figures set by hand do not linger in the shared table.
    tt_next_generation(tested_table);
}

TEST_F(TtTest, ClearEmptiesEveryEntry) {
    tt_next_generation(tested_table);
    tt_store(tested_table, cluster_key(0), 0x31C, 4, TT_BOUND_EXACT, 0);
    tt_clear(tested_table);
    tt_hit hit{};
    EXPECT_FALSE(tt_probe(tested_table, cluster_key(0), &hit));
    EXPECT_EQ(tested_table.generation.load(), 0);
    EXPECT_EQ(tt_used(tested_table), 0);
}

TEST_F(TtTest, OutOfRangeFieldsSaturate) {
    tt_next_generation(tested_table);
    // At height 200 the score grows by 40 * 200 to 36000, more than a 16-bit value holds. It must
    // stop at 32767 rather than wrap to a negative score; the negative case stops at -32767, which
    // keeps the limits symmetric. Depth 300 likewise stops at 127.
    tt_store(tested_table, cluster_key(0), 0x31C, 300, TT_BOUND_LOWER, score_to_tt(28000, 200));
    tt_store(tested_table, cluster_key(1), 0x31C, 4, TT_BOUND_UPPER, score_to_tt(-28000, 200));
    EXPECT_EQ(probe(cluster_key(0)).depth, 127);
    EXPECT_EQ(probe(cluster_key(0)).value, 32767);
    EXPECT_EQ(probe(cluster_key(1)).value, -32767);
}

TEST_F(TtTest, VariationIsPlantedForEveryPositionAndTheBoardRestored) {
    test_board start;
    board before = start.b;
    board walk = start.b;
    const std::vector<move> moves = play_text(&walk, "e2e4 e7e5 g1f3");
    pv_line line = {moves[0], moves[1], moves[2], MOVE_NONE};
    tt_next_generation(tested_table);
    // pv_to_tt gets a pointer to the board itself and walks the line on it, so the board is
    // compared with the copy taken beforehand.
    pv_to_tt(tested_table, line, &start.b);
    // Everything but the history entries above history_len, which take-backs leave behind.
    EXPECT_EQ(std::memcmp(&start.b, &before, offsetof(board, key_history)), 0);

    // play_text has left walk at the end of the line, so it goes back to the start. Each move is
    // then looked up under the key of the position before it is played.
    walk = before;
    for (move m : moves) {
        const tt_hit hit = probe(walk.position_key);
        EXPECT_EQ(hit.move, m);
        EXPECT_EQ(hit.depth, TT_DEPTH_PV);
        EXPECT_EQ(hit.bound, TT_BOUND_NONE);
        EXPECT_EQ(hit.value, -30000);
        undo_info undo;
        board_play_move(&walk, m, &undo);
    }
    tt_hit hit{};
    // The position after the last move has no move to recommend, so nothing is planted there.
    EXPECT_FALSE(tt_probe(tested_table, walk.position_key, &hit));
}

TEST_F(TtTest, VariationStopsAtNullMove) {
    test_board start;
    board walk = start.b;
    const std::vector<move> moves = play_text(&walk, "e2e4");
    pv_line line = {moves[0], MOVE_NULL, moves[0], MOVE_NONE};
    tt_next_generation(tested_table);
    pv_to_tt(tested_table, line, &start.b);
    EXPECT_EQ(probe(start.b.position_key).move, moves[0]);
    tt_hit hit{};
    // After e2e4 the next move in the line is MOVE_NULL, so this position gets no entry, and the
    // real move behind the null move is not reached.
    EXPECT_FALSE(tt_probe(tested_table, walk.position_key, &hit));
    line[0] = MOVE_NULL;
    // Without clearing, the entry planted for the start position above would still be found and
    // hide the result of the second call.
    tt_clear(tested_table);
    pv_to_tt(tested_table, line, &start.b);
    EXPECT_FALSE(tt_probe(tested_table, start.b.position_key, &hit));
}

TEST(TtScore, Conversions) {
    struct row {
        int value, height, stored;
    };
    // Scores up to 3000 either way are stored unchanged, and larger ones move away from zero by 40
    // per ply: 3001 at height 2 becomes 3081. Mate scores move by one per ply, so 29990 at height
    // 10 becomes 30000, while 29744 just below them stays as it is. Each row is also converted
    // back.
    const std::vector<row> rows = {
        {0, 7, 0},
        {3000, 9, 3000},
        {-3000, 9, -3000},
        {3001, 2, 3081},
        {-3001, 2, -3081},
        {29744, 5, 29744},
        {-29744, 5, -29744},
        {29990, 10, 30000},
        {-29990, 10, -30000},
        {29745, 0, 29745},
        {12000, 30, 13200},
        {-12000, 30, -13200},
        // Table wins and losses move by one per ply, as mates do.
        {SCORE_TB_WIN - 10, 4, SCORE_TB_WIN - 6},
        {10 - SCORE_TB_WIN, 4, 6 - SCORE_TB_WIN},
        {SCORE_TB_BOUND + 1, 0, SCORE_TB_BOUND + 1},
    };
    for (const row &r : rows) {
        EXPECT_EQ(score_to_tt(r.value, r.height), r.stored) << r.value << " at " << r.height;
        EXPECT_EQ(score_from_tt(r.stored, r.height), r.value) << r.value << " at " << r.height;
    }
    // The 40-per-ply shift can carry a large value across the mate limit.
    EXPECT_EQ(score_to_tt(28700, 30), 29900);
    // The way back is not exact here: 28700 + 30 * 40 = 29900 now falls among the mate scores, so
    // reading takes off 30 instead of 1200.
    EXPECT_EQ(score_from_tt(29900, 30), 29870);
    // A table win stored at one height reads as the same distance from the node at another, and is no
    // mate score.
    const int stored = score_to_tt(SCORE_TB_WIN - 12, 5);
    // Stored as SCORE_TB_WIN - 12 + 5, that is SCORE_TB_WIN - 7; reading at height 9 takes off 9
    // and gives SCORE_TB_WIN - 16.
    EXPECT_EQ(score_from_tt(stored, 9), SCORE_TB_WIN - 16);
    EXPECT_TRUE(score_is_tablebase(SCORE_TB_WIN - 16));
    EXPECT_FALSE(score_is_mate(SCORE_TB_WIN - 16));
    EXPECT_EQ(score_mate_moves(SCORE_TB_WIN - 16), 0);
    // Table and mate scores must not overlap: the mate limit itself already belongs to the mates.
    EXPECT_FALSE(score_is_tablebase(SCORE_MATE_BOUND));
    EXPECT_FALSE(score_is_tablebase(SCORE_MATE - 3));
}

} // namespace
