// The full-width search's pruning and reduction rules at their boundaries, the extension rules, and the
// quiescence search on small positions.
#include <gtest/gtest.h>

#include "search_setup.h"
#include "search/node.h"
#include "search/pruning.h"
#include "search/pool.h"
#include "search/thread.h"

namespace {

struct reduction_point {
    int depth, moves, pv, nonpv;
};

TEST(SearchTreeReductions, TableValues) {
    const reduction_point points[] = {
        {3, 3, 0, 0},  {8, 8, 1, 2},  {20, 30, 3, 5}, {63, 63, 5, 8}, {0, 40, 0, 0},
        {40, 0, 0, 0}, {1, 63, 0, 1}, {1, 12, 0, 0},  {1, 13, 0, 1}, // ln 13 / 2.5 just passes 1.0
        {5, 5, 0, 1},  {7, 7, 1, 2},
    };
    for (const auto &p : points) {
        EXPECT_EQ(reduction_pv.value[p.depth][p.moves], p.pv) << p.depth << "," << p.moves;
        EXPECT_EQ(reduction_nonpv.value[p.depth][p.moves], p.nonpv) << p.depth << "," << p.moves;
    }
}

// Sets the parameters the per-move rules read, and the number of threads of the search.
void set_move_rules(bool history_pruning, int threshold_percent, int threads) {
    test_engine().pool.input.params.history_pruning = history_pruning;
    test_engine().pool.input.params.history_threshold = (threshold_percent * 16384 + 50) / 100;
    test_engine().pool.input.thread_count = threads;
}

// A node of that depth and kind as the per-move rules see it.
node_context node_at(int depth, node_kind kind) {
    node_context n{};
    n.depth = depth;
    n.kind = kind;
    return n;
}

bool history_pruned(int depth, node_kind kind, int searched, int success_ratio, bool passed_pawn_move) {
    return prune_history(test_engine().pool.input.params, node_at(depth, kind),
                         move_facts{searched, false, passed_pawn_move, success_ratio});
}

bool move_count_pruned(int depth, node_kind kind, bool forcing, bool passed_pawn_move, reduction_state *rs,
                       int id) {
    search_thread &t = test_engine().pool.threads[id];
    t.id = id;
    t.shared = &test_engine().pool.input;
    return prune_move_count(t, node_at(depth, kind), move_facts{0, forcing, passed_pawn_move, 0}, rs);
}

int reduction(int depth, int new_depth, node_kind kind, int searched, bool forcing, bool passed_pawn_move,
              reduction_state *rs) {
    return late_move_reduction(test_engine().pool.input.params, node_at(depth, kind),
                               move_facts{searched, forcing, passed_pawn_move, 0}, new_depth, rs);
}

TEST(SearchTreeHistoryPruning, ThresholdByDepth) {
    set_move_rules(true, 70, 1);
    ASSERT_EQ(test_engine().pool.input.params.history_threshold, 11469);
    // depth, the success ratio just below the limit (pruned) and at the limit (kept).
    const int limits[][2] = {{1, 11469}, {2, 11469}, {3, 5734}, {4, 5734}, {5, 3823}, {6, 3823}};
    for (const auto &l : limits) {
        int depth = l[0], limit = l[1];
        EXPECT_TRUE(history_pruned(depth, NODE_CUT, depth + 1, limit - 1, false)) << depth;
        EXPECT_TRUE(history_pruned(depth, NODE_ALL, depth + 1, limit - 1, false)) << depth;
        EXPECT_FALSE(history_pruned(depth, NODE_CUT, depth + 1, limit, false)) << depth;
        // Only once more moves than the depth have been searched.
        EXPECT_FALSE(history_pruned(depth, NODE_CUT, depth, 0, false)) << depth;
        // Never a passed-pawn move, never in a PV node.
        EXPECT_FALSE(history_pruned(depth, NODE_CUT, depth + 1, 0, true)) << depth;
        EXPECT_FALSE(history_pruned(depth, NODE_PV, depth + 1, 0, false)) << depth;
    }
    EXPECT_FALSE(history_pruned(7, NODE_CUT, 20, 0, false));
    // The rule does not depend on "History Pruning".
    set_move_rules(false, 70, 1);
    EXPECT_TRUE(history_pruned(1, NODE_CUT, 2, 0, false));
    // A move that is not history-ordered has ratio 16384 and is never pruned, even at 100 %.
    set_move_rules(true, 100, 1);
    EXPECT_FALSE(history_pruned(1, NODE_CUT, 5, 16384, false));
    EXPECT_TRUE(history_pruned(1, NODE_CUT, 5, 16383, false));
}

// Number of quiet moves admitted at a node before move-count pruning skips the rest.
int admitted_quiet_moves(int depth, node_kind kind, int id) {
    reduction_state rs{true, 0};
    int admitted = 0;
    while (admitted < 100 && !move_count_pruned(depth, kind, false, false, &rs, id)) admitted++;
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
        EXPECT_FALSE(move_count_pruned(1, NODE_CUT, true, false, &rs, 0));
        EXPECT_FALSE(move_count_pruned(1, NODE_CUT, false, true, &rs, 0));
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
    set_move_rules(true, 70, 1);
    reduction_state rs{true, 0};
    // Too few moves searched, or too shallow, or a passed-pawn move: no reduction.
    EXPECT_EQ(reduction(20, 19, NODE_ALL, 2, false, false, &rs), 0);
    EXPECT_EQ(reduction(2, 1, NODE_ALL, 30, false, false, &rs), 0);
    EXPECT_EQ(reduction(20, 19, NODE_ALL, 30, false, true, &rs), 0);
    EXPECT_TRUE(rs.forcing_exempt);
    // Captures are exempt until the first other move is reduced; afterwards they get half.
    EXPECT_EQ(reduction(20, 19, NODE_ALL, 30, true, false, &rs), 0);
    EXPECT_EQ(reduction(20, 19, NODE_ALL, 30, false, false, &rs), 5);
    EXPECT_FALSE(rs.forcing_exempt);
    EXPECT_EQ(reduction(20, 19, NODE_ALL, 30, true, false, &rs), 2);
    EXPECT_EQ(reduction(20, 19, NODE_PV, 30, false, false, &rs), 3);
    // A quiet move of a CUT node gets one more ply while the reduced depth stays above 1.
    EXPECT_EQ(reduction(20, 19, NODE_CUT, 30, false, false, &rs), 6);
    EXPECT_EQ(reduction(8, 7, NODE_CUT, 8, false, false, &rs), 3);
    EXPECT_EQ(reduction(8, 3, NODE_CUT, 8, false, false, &rs), 2);
    EXPECT_EQ(reduction(8, 7, NODE_CUT, 8, true, false, &rs), 1);
    // Counts and depths beyond the tables use their last row and column.
    EXPECT_EQ(reduction(90, 89, NODE_ALL, 200, false, false, &rs), reduction_nonpv.value[63][63]);
    // "History Pruning" off: no reductions at all.
    set_move_rules(false, 70, 1);
    EXPECT_EQ(reduction(20, 19, NODE_ALL, 30, false, false, &rs), 0);
    set_move_rules(true, 70, 1);
}

} // namespace

#include "board/rules.h"
#include "search/quiescence.h"
#include "search_setup.h"

namespace {

struct SearchTreeTest : ::testing::Test {
    void SetUp() override { search_tables_ready(); }
    void TearDown() override {
        option_defaults(test_engine().options);
        test_engine().pool.input.params = settings_search_params(test_engine().options);
        test_engine().pool.input.thread_count = threads_count(test_engine().pool);
    }

    // Stores an option and takes the search parameters from the options, as a search does
    // (search_tables_ready brings back the defaults first).
    static void set_option(const char *name, const char *value) {
        ASSERT_TRUE(option_store(test_engine().options, name, value)) << name;
        test_engine().pool.input.params = settings_search_params(test_engine().options);
    }

    int qs(board *b, int alpha, int beta, int height = 1) {
        search_thread &t = test_thread();
        board_copy(&t.board, b);
        const int v = quiescence_search(t, alpha, beta, 0, height);
        board_copy(b, &t.board);
        return v;
    }
    int search(board *b, int alpha, int beta, int depth, node_kind kind, int height = 1) {
        search_thread &t = test_thread();
        board_copy(&t.board, b);
        t.ply[height] = ply_state{MOVE_NONE, true, false, false, {MOVE_NONE}};
        const int v = node_search(t, alpha, beta, depth, height, kind);
        board_copy(b, &t.board);
        return v;
    }
    static bool probe(const board *b, tt_hit *hit) {
        return tt_probe(test_engine().table, b->position_key, hit);
    }
};

TEST_F(SearchTreeTest, QuiescenceStandsPatAndStoresTheBound) {
    test_board t("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    board *b = &t.b;
    const int s = eval_position(b, -SCORE_MATE, SCORE_MATE, test_cache());
    const struct {
        int alpha, beta, bound;
    } windows[] = {{s + 10, s + 20, 1}, {s - 10, s + 10, 3}, {s - 20, s - 10, 2}};
    for (const auto &w : windows) {
        tt_clear(test_engine().table);
        EXPECT_EQ(qs(b, w.alpha, w.beta, 2), s);
        tt_hit hit;
        ASSERT_TRUE(probe(b, &hit));
        EXPECT_EQ(hit.depth, 0);
        EXPECT_EQ(hit.bound, w.bound) << w.alpha;
        EXPECT_EQ(hit.move, MOVE_NONE);
        EXPECT_EQ(score_from_tt(hit.value, 2), s);
    }
}

TEST_F(SearchTreeTest, MatedAndStalemateAreNotStored) {
    // Mated in quiescence and in the full-width search: minus mate plus the height.
    test_board mated("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
    EXPECT_EQ(qs(&mated.b, -SCORE_MATE, SCORE_MATE, 3), 3 - SCORE_MATE);
    EXPECT_EQ(search(&mated.b, -SCORE_MATE, SCORE_MATE, 3, NODE_PV, 2), 2 - SCORE_MATE);
    EXPECT_EQ(search(&mated.b, -SCORE_MATE, SCORE_MATE, 3, NODE_ALL, 5), 5 - SCORE_MATE);
    tt_hit hit;
    EXPECT_FALSE(probe(&mated.b, &hit));
    test_board stalemate("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(search(&stalemate.b, -SCORE_MATE, SCORE_MATE, 3, NODE_PV), 0);
    EXPECT_FALSE(probe(&stalemate.b, &hit));
}

TEST_F(SearchTreeTest, CorneredLoneKingIsStalemate) {
    test_board cornered("7K/8/5k2/8/8/8/8/1b4r1 w - - 0 1");
    EXPECT_EQ(qs(&cornered.b, -SCORE_MATE, SCORE_MATE), 0);
    EXPECT_EQ(search_nodes(), 1);
    // With a pawn to move, or with an escape square, the position is evaluated instead.
    test_board pawn("7K/8/5k2/8/8/8/P7/1b4r1 w - - 0 1");
    EXPECT_LT(qs(&pawn.b, -SCORE_MATE, SCORE_MATE), -500);
    test_board escape("7K/8/5k2/8/8/8/8/6r1 w - - 0 1");
    EXPECT_LT(qs(&escape.b, -SCORE_MATE, SCORE_MATE), -300);
}

TEST_F(SearchTreeTest, DeltaPruningOnlyInNullWindows) {
    // Black, far behind, can take a pawn on b3: hopeless in a null window at 0.
    test_board t("4k3/8/8/8/3n4/1P6/8/Q3K1Q1 b - - 0 1");
    board *b = &t.b;
    test_thread().qs_check_limit = 1; // no quiet checks at qdepth 0
    const int s = eval_position(b, -1, 0, test_cache());
    ASSERT_LT(s + 150, 0);
    EXPECT_EQ(qs(b, -1, 0), s + 50 + 100); // the pruned capture's optimistic value
    EXPECT_EQ(search_nodes(), 1);
    const struct {
        bool delta;
        int alpha, beta;
    } searched[] = {{true, -1, 100}, {false, -1, 0}};
    for (const auto &c : searched) {
        search_tables_ready();
        test_thread().qs_check_limit = 1;
        test_params().delta_pruning = c.delta;
        qs(b, c.alpha, c.beta);
        EXPECT_GT(search_nodes(), 1) << c.delta << " " << c.beta;
    }
    test_params().delta_pruning = true;
    // Taking a pawn one step from promotion is never pruned.
    search_tables_ready();
    test_thread().qs_check_limit = 1;
    test_board runner("4k3/1P6/3n4/8/8/8/8/Q3K1Q1 b - - 0 1");
    qs(&runner.b, -1, 0);
    EXPECT_GT(search_nodes(), 1);
}

TEST_F(SearchTreeTest, QuietChecksBelowTheHorizon) {
    // Ra8 mates; the quiescence search sees it only where quiet checks are generated.
    test_board t("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    board *b = &t.b;
    const struct {
        int plies;
        node_kind kind;
        bool finds_mate;
    } cases[] = {{0, NODE_PV, true}, {0, NODE_CUT, false}, {1, NODE_CUT, true}, {1, NODE_ALL, true}};
    for (const auto &c : cases) {
        search_tables_ready();
        test_params().qs_check_plies = c.plies;
        int v = search(b, -SCORE_MATE, SCORE_MATE, 0, c.kind);
        EXPECT_EQ(v == SCORE_MATE - 2, c.finds_mate) << c.plies << " " << c.kind << " " << v;
        EXPECT_EQ(test_thread().qs_check_limit, c.kind == NODE_PV ? -c.plies : 1 - c.plies);
    }
}

TEST_F(SearchTreeTest, RepetitionIsDrawnBeforeTheTable) {
    test_board t;
    board *b = &t.b;
    play_text(b, "g1f3 g8f6 f3g1 f6g8");
    tt_store(test_engine().table, b->position_key, MOVE_NONE, 20, 3, 500);
    EXPECT_EQ(search(b, -100, 100, 4, NODE_CUT), 0);
    EXPECT_EQ(search_nodes(), 1);
}

TEST_F(SearchTreeTest, TableCutOffs) {
    test_board t("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    board *b = &t.b;
    const struct {
        int depth, bound, value;
        node_kind kind;
        int beta;
        bool cuts;
    } cases[] = {
        {6, 3, 40, NODE_CUT, 10, true},               // deep enough, exact
        {6, 2, 40, NODE_CUT, 10, true},               // lower bound above beta
        {6, 2, 40, NODE_CUT, 50, false},              // lower bound below beta
        {6, 1, -40, NODE_ALL, 10, true},              // upper bound below alpha = beta - 1
        {6, 3, 40, NODE_PV, 10, false},               // never in a PV node
        {3, 2, 40, NODE_CUT, 10, false},              // too shallow
        {1, 2, SCORE_MATE - 20, NODE_CUT, 10, true},  // a mate holds whatever the depth
        {1, 1, -SCORE_MATE + 20, NODE_ALL, 10, true}, // and so does being mated
        {1, 1, SCORE_MATE - 20, NODE_CUT, 10, false}, // but not with the bound pointing away
    };
    for (const auto &c : cases) {
        search_tables_ready();
        set_option("Hash Pruning", "false");
        tt_store(test_engine().table, b->position_key, MOVE_NONE, c.depth, c.bound, score_to_tt(c.value, 1));
        int alpha = c.kind == NODE_PV ? -200 : c.beta - 1;
        int v = search(b, alpha, c.beta, 5, c.kind);
        EXPECT_EQ(search_nodes() == 1, c.cuts) << c.depth << " " << c.bound << " " << c.value;
        if (c.cuts) { EXPECT_EQ(v, c.value); }
    }
}

TEST_F(SearchTreeTest, HashPruningNeedsOneThread) {
    test_board t("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    board *b = &t.b;
    const struct {
        int threads;
        const char *depth_option;
        bool immediate;
    } cases[] = {{1, "1", true}, {2, "1", false}, {1, "0", false}};
    for (const auto &c : cases) {
        search_tables_ready();
        set_option("Hash Pruning Depth", c.depth_option);
        test_engine().pool.input.thread_count = c.threads;
        // One ply short of depth 5, far above beta.
        tt_store(test_engine().table, b->position_key, MOVE_NONE, 4, 2, 400);
        int v = search(b, 9, 10, 5, NODE_CUT);
        EXPECT_EQ(search_nodes() == 1, c.immediate) << c.threads << " " << c.depth_option;
        if (c.immediate) { EXPECT_EQ(v, 400); }
        EXPECT_FALSE(test_thread().ply[1].in_verification);
    }
}

TEST_F(SearchTreeTest, ExtensionRules) {
    const struct {
        const char *fen, *text;
        node_kind kind;
        bool capture_extended, single_reply, extended, child_flag;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", NODE_CUT, false, false, true, false},     // safe check
        {"3rk3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1d7", NODE_CUT, false, false, false, false},   // losing check
        {"3rk3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1d7", NODE_PV, false, false, true, false},     // any PV check
        {"4k3/8/8/8/8/1p6/P7/4K3 w - - 0 1", "a2a4", NODE_PV, false, false, true, false},    // passed
        {"4k3/8/1p6/8/8/8/P7/4K3 w - - 0 1", "a2a4", NODE_PV, false, false, false, false},   // not passed
        {"4k3/8/8/8/8/1p6/P7/4K3 w - - 0 1", "a2a4", NODE_CUT, false, false, false, false},  // PV only
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", NODE_PV, false, false, true, false},     // promotions
        {"4k3/2p5/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", NODE_PV, false, false, true, true},  // capture
        {"4k3/2p5/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", NODE_PV, true, false, false, false}, // recapture
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", NODE_PV, true, false, true, false}, // passed after it
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", NODE_ALL, false, false, false, false}, // PV only
        {"4k3/2p5/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", NODE_PV, false, false, true, true},  // en passant
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", NODE_CUT, false, false, false, false},
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", NODE_CUT, false, false, true, false},   // 3 pieces
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", NODE_PV, false, false, true, false},    // 1 and 2
        {"4k3/8/5b2/3n4/4P3/8/8/2B1K3 w - - 0 1", "e4d5", NODE_PV, true, false, true, false}, // 2 and 3
        {"4k3/8/5b2/3n4/4P3/8/8/2B1K3 w - - 0 1", "e4d5", NODE_CUT, false, false, false, false},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a2", NODE_CUT, false, true, true, false},  // single reply
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a2", NODE_PV, false, false, false, false}, // quiet
    };
    for (const auto &c : cases) {
        test_board t(c.fen);
        bool flag = !c.child_flag;
        int depth = node_new_depth(&t.b, text_move(&t.b, c.text), 7, c.kind, c.capture_extended,
                                   c.single_reply, &flag);
        EXPECT_EQ(depth, c.extended ? 7 : 6) << c.fen << " " << c.text << " " << c.kind;
        EXPECT_EQ(flag, c.child_flag) << c.fen << " " << c.text << " " << c.kind;
    }
}

TEST_F(SearchTreeTest, NullMoveNeedsAPiece) {
    // Kings and pawns only: the searches with and without the null move are the same.
    const struct {
        const char *fen;
        bool same;
    } cases[] = {{"8/5k2/3p4/2p5/2P5/3P4/5K2/8 w - - 0 1", true},
                 {"8/5k2/3p4/2p2n2/2P5/3P1N2/5K2/8 w - - 0 1", false}};
    for (const auto &c : cases) {
        int64_t nodes[2];
        for (int never = 0; never < 2; never++) {
            search_tables_ready();
            set_option("NullMove Pruning", never ? "Never" : "Always");
            test_board t(c.fen);
            search(&t.b, -SCORE_MATE, SCORE_MATE, 6, NODE_PV);
            nodes[never] = search_nodes();
        }
        EXPECT_EQ(nodes[0] == nodes[1], c.same) << c.fen;
    }
}

TEST_F(SearchTreeTest, SearchIsReproducibleAndRestoresTheBoard) {
    const char *fen = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8";
    int values[2];
    int64_t nodes[2];
    std::string lines[2];
    for (int run = 0; run < 2; run++) {
        search_tables_ready();
        test_board t(fen);
        board before = t.b;
        values[run] = search(&t.b, -SCORE_MATE, SCORE_MATE, 6, NODE_PV);
        nodes[run] = search_nodes();
        const move *pv = test_thread().ply[1].pv;
        for (int i = 0; pv[i] != MOVE_NONE; i++) lines[run] += move_text(pv[i]) + " ";
        const board &after = test_thread().board;
        EXPECT_EQ(std::memcmp(after.cell, before.cell, sizeof before.cell), 0);
        EXPECT_EQ(after.position_key, before.position_key);
        EXPECT_EQ(after.history_len, before.history_len);
    }
    EXPECT_EQ(values[0], values[1]);
    EXPECT_EQ(nodes[0], nodes[1]);
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_FALSE(lines[0].empty());
}

} // namespace
