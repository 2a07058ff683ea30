// The full-width search's pruning and reduction rules at their boundaries, the extension rules, and the
// quiescence search on small positions.
#include <gtest/gtest.h>

#include "search/node.h"
#include "search/pruning.h"

namespace {

struct reduction_point {
    int depth, moves, pv, nonpv;
};

TEST(SearchTreeReductions, TableValues) {
    reduction_tables_init();
    const reduction_point points[] = {
        {3, 3, 0, 0},  {8, 8, 1, 2},  {20, 30, 3, 5}, {63, 63, 5, 8}, {0, 40, 0, 0},
        {40, 0, 0, 0}, {1, 63, 0, 1}, {1, 12, 0, 0},  {1, 13, 0, 1}, // ln 13 / 2.5 just passes 1.0
        {5, 5, 0, 1},  {7, 7, 1, 2},
    };
    for (const auto &p : points) {
        EXPECT_EQ(reduction_pv[p.depth][p.moves], p.pv) << p.depth << "," << p.moves;
        EXPECT_EQ(reduction_nonpv[p.depth][p.moves], p.nonpv) << p.depth << "," << p.moves;
    }
}

// Sets the parameters the per-move rules read, for one thread.
void set_move_rules(bool history_pruning, int threshold_percent, int threads) {
    search_params.history_pruning = history_pruning;
    search_params.history_threshold = (threshold_percent * 16384 + 50) / 100;
    thread_count = threads;
}

TEST(SearchTreeHistoryPruning, ThresholdByDepth) {
    set_move_rules(true, 70, 1);
    ASSERT_EQ((int)search_params.history_threshold, 11469);
    // depth, the success ratio just below the limit (pruned) and at the limit (kept).
    const int limits[][2] = {{1, 11469}, {2, 11469}, {3, 5734}, {4, 5734}, {5, 3823}, {6, 3823}};
    for (const auto &l : limits) {
        int depth = l[0], limit = l[1];
        EXPECT_TRUE(prune_history(depth, NODE_CUT, depth + 1, limit - 1, false)) << depth;
        EXPECT_TRUE(prune_history(depth, NODE_ALL, depth + 1, limit - 1, false)) << depth;
        EXPECT_FALSE(prune_history(depth, NODE_CUT, depth + 1, limit, false)) << depth;
        // Only once more moves than the depth have been searched.
        EXPECT_FALSE(prune_history(depth, NODE_CUT, depth, 0, false)) << depth;
        // Never a passed-pawn move, never in a PV node.
        EXPECT_FALSE(prune_history(depth, NODE_CUT, depth + 1, 0, true)) << depth;
        EXPECT_FALSE(prune_history(depth, NODE_PV, depth + 1, 0, false)) << depth;
    }
    EXPECT_FALSE(prune_history(7, NODE_CUT, 20, 0, false));
    // The rule does not depend on "History Pruning".
    set_move_rules(false, 70, 1);
    EXPECT_TRUE(prune_history(1, NODE_CUT, 2, 0, false));
    // A move that is not history-ordered has ratio 16384 and is never pruned, even at 100 %.
    set_move_rules(true, 100, 1);
    EXPECT_FALSE(prune_history(1, NODE_CUT, 5, 16384, false));
    EXPECT_TRUE(prune_history(1, NODE_CUT, 5, 16383, false));
}

// Number of quiet moves admitted at a node before move-count pruning skips the rest.
int admitted_quiet_moves(int depth, int kind, int id) {
    reduction_state rs{true, 0};
    int admitted = 0;
    while (admitted < 100 && !prune_move_count(depth, kind, false, false, &rs, id)) admitted++;
    return admitted;
}

TEST(SearchTreeMoveCountPruning, LimitsByDepthAndThread) {
    set_move_rules(true, 70, 1);
    const int single_thread[] = {0, 4, 7, 12, 19, 28};
    for (int depth = 1; depth <= 5; depth++) {
        EXPECT_EQ(admitted_quiet_moves(depth, NODE_CUT, 0), single_thread[depth]) << depth;
        EXPECT_EQ(admitted_quiet_moves(depth, NODE_ALL, 0), single_thread[depth]) << depth;
        EXPECT_EQ(admitted_quiet_moves(depth, NODE_PV, 0), 100) << depth;
    }
    EXPECT_EQ(admitted_quiet_moves(6, NODE_CUT, 0), 100);
    // Captures, promotions and passed-pawn moves are never skipped nor counted.
    reduction_state rs{true, 0};
    for (int i = 0; i < 10; i++) {
        EXPECT_FALSE(prune_move_count(1, NODE_CUT, true, false, &rs, 0));
        EXPECT_FALSE(prune_move_count(1, NODE_CUT, false, true, &rs, 0));
    }
    EXPECT_EQ(rs.quiet_admitted, 0);
    // With more threads, lower-numbered threads search more quiet moves.
    set_move_rules(true, 70, 3);
    EXPECT_EQ(admitted_quiet_moves(3, NODE_CUT, 0), 14);
    EXPECT_EQ(admitted_quiet_moves(3, NODE_CUT, 1), 13);
    EXPECT_EQ(admitted_quiet_moves(3, NODE_CUT, 2), 12);
    set_move_rules(true, 70, 1);
}

TEST(SearchTreeLateMoveReduction, Conditions) {
    reduction_tables_init();
    set_move_rules(true, 70, 1);
    reduction_state rs{true, 0};
    // Too few moves searched, or too shallow, or a passed-pawn move: no reduction.
    EXPECT_EQ(late_move_reduction(20, 19, NODE_ALL, 2, false, false, &rs), 0);
    EXPECT_EQ(late_move_reduction(2, 1, NODE_ALL, 30, false, false, &rs), 0);
    EXPECT_EQ(late_move_reduction(20, 19, NODE_ALL, 30, false, true, &rs), 0);
    EXPECT_TRUE(rs.forcing_exempt);
    // Captures are exempt until the first other move is reduced; afterwards they get half.
    EXPECT_EQ(late_move_reduction(20, 19, NODE_ALL, 30, true, false, &rs), 0);
    EXPECT_EQ(late_move_reduction(20, 19, NODE_ALL, 30, false, false, &rs), 5);
    EXPECT_FALSE(rs.forcing_exempt);
    EXPECT_EQ(late_move_reduction(20, 19, NODE_ALL, 30, true, false, &rs), 2);
    EXPECT_EQ(late_move_reduction(20, 19, NODE_PV, 30, false, false, &rs), 3);
    // A quiet move of a CUT node gets one more ply while the reduced depth stays above 1.
    EXPECT_EQ(late_move_reduction(20, 19, NODE_CUT, 30, false, false, &rs), 6);
    EXPECT_EQ(late_move_reduction(8, 7, NODE_CUT, 8, false, false, &rs), 3);
    EXPECT_EQ(late_move_reduction(8, 3, NODE_CUT, 8, false, false, &rs), 2);
    EXPECT_EQ(late_move_reduction(8, 7, NODE_CUT, 8, true, false, &rs), 1);
    // Counts and depths beyond the tables use their last row and column.
    EXPECT_EQ(late_move_reduction(90, 89, NODE_ALL, 200, false, false, &rs), reduction_nonpv[63][63]);
    // "History Pruning" off: no reductions at all.
    set_move_rules(false, 70, 1);
    EXPECT_EQ(late_move_reduction(20, 19, NODE_ALL, 30, false, false, &rs), 0);
    set_move_rules(true, 70, 1);
}

} // namespace
