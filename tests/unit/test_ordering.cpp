// The staged move pickers, the root ordering and the killer, counter-move and history updates.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "search_setup.h"

namespace {

// White: Ke1 Qd1 Nc3 Pb7; Black: Ke8 Ra8 Pd5 Pe6 (the last move was e7e6). bxa8=Q is the one good
// capture; the minor promotions, the pawn captures on d5 (defended by e6) and the push to b8 (taken by
// the rook) are bad.
const char *STAGES_FEN = "r3k3/1P6/4p3/3p4/8/2N5/8/3QK3 w - - 0 1";

struct OrderingTest : ::testing::Test {
    void SetUp() override { search_tables_ready(); }

    // Thread 0's ordering memory, which search_tables_ready empties.
    static ordering_memory &memory() { return test_thread().ordering; }

    // Every move the full-width picker hands out, in order.
    std::vector<move> picked(board *b, move table_move, int previous_move, int height = 2) {
        checkers chk;
        find_king_checkers(&chk, b);
        move_picker p;
        picker_init(&p, memory(), b, &chk, 4, height, table_move, previous_move);
        std::vector<move> moves;
        for (move m; (m = picker_next(&p)) != MOVE_NONE;) moves.push_back(m);
        return moves;
    }

    std::vector<move> qs_picked(board *b, bool with_checks) {
        checkers chk;
        find_king_checkers(&chk, b);
        move_picker p;
        qs_picker_init(&p, b, &chk, with_checks);
        std::vector<move> moves;
        for (move m; (m = qs_picker_next(&p)) != MOVE_NONE;) moves.push_back(m);
        return moves;
    }

    // The picker hands out every legal move exactly once.
    void expect_all_legal_once(board *b, const std::vector<move> &moves) {
        move_list legal;
        collect_legal_moves(&legal, b);
        std::vector<move> expected(legal.move, legal.move + legal.size), got = moves;
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(move_texts(got), move_texts(expected));
    }
};

TEST_F(OrderingTest, StagesRunInOrder) {
    test_board t(STAGES_FEN);
    board *b = &t.b;
    memory().killers[2][0] = text_move(b, "d1d4");
    memory().killers[2][1] = text_move(b, "e1f2");
    move previous = text_move(b, "e7e6");
    counter_move_store(memory(), text_move(b, "c3b5"), previous, b);

    std::vector<std::string> got = move_texts(picked(b, text_move(b, "d1h5"), previous));
    const std::vector<std::string> head = {"d1h5", "b7a8q", "d1d4", "e1f2", "c3b5"};
    const std::vector<std::string> tail = {"b7a8n", "b7a8r", "b7a8b", "c3d5", "d1d5",
                                           "b7b8q", "b7b8r", "b7b8b", "b7b8n"};
    ASSERT_GT(got.size(), head.size() + tail.size());
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + head.size()), head);
    EXPECT_EQ(std::vector<std::string>(got.end() - tail.size(), got.end()), tail);
    expect_all_legal_once(b, picked(b, text_move(b, "d1h5"), previous));
}

TEST_F(OrderingTest, SpecialMovesAreHandedOutOnce) {
    test_board t(STAGES_FEN);
    board *b = &t.b;
    const move previous = text_move(b, "e7e6");
    struct setup {
        const char *table, *killer1, *killer2, *counter;
    };
    const setup setups[] = {
        {"b7a8q", "d1d4", "e1f2", "c3b5"}, // a capture as table move
        {"d1d4", "d1d4", "e1f2", "e1f2"},  // killer = table move, counter = killer
        {"c3d5", "d1d6", "b7b8q", "d1d4"}, // a bad capture as table move; killers not quiet or blocked
        {"a2a3", "e1e2", "d1a4", "e1e2"},  // a table move of no man
        {"e8d8", "a1h8", "c3e4", "a2a3"},  // moves of the other side or of no man
    };
    for (const setup &s : setups) {
        memory().killers[2][0] = text_move(b, s.killer1);
        memory().killers[2][1] = text_move(b, s.killer2);
        counter_move_store(memory(), text_move(b, s.counter), previous, b);
        SCOPED_TRACE(s.table);
        expect_all_legal_once(b, picked(b, text_move(b, s.table), previous));
    }
}

TEST_F(OrderingTest, CaptureScores) {
    const struct {
        const char *fen, *text;
        int score;
    } cases[] = {
        {"4k3/8/8/q7/1P6/8/8/4K3 w - - 0 1", "b4a5", 29},  // pawn takes queen
        {"4k3/8/8/8/8/8/6p1/4K2Q w - - 0 1", "h1g2", 1},   // queen takes pawn
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 5},  // en passant
        {"4k3/8/8/8/8/8/6p1/Q3K3 b - - 0 1", "g2g1q", -1}, // promotions without capture
        {"4k3/8/8/8/8/8/6p1/Q3K3 b - - 0 1", "g2g1n", -4},
        {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8n", 23}, // a capturing promotion scores the capture
    };
    for (const auto &c : cases) {
        test_board t(c.fen);
        EXPECT_EQ(capture_score(text_move(&t.b, c.text), &t.b), c.score) << c.text;
    }
}

TEST_F(OrderingTest, BadCaptures) {
    test_board t(STAGES_FEN);
    board *b = &t.b;
    const struct {
        const char *text;
        bool bad;
    } cases[] = {
        {"b7a8q", false}, // a capturing queen promotion is never bad
        {"b7a8n", true},  // minor promotions always are
        {"c3d5", true},   // knight for a defended pawn
        {"d1d5", true},   // queen for a defended pawn
        {"b7b8q", true},  // a promotion that captures nothing and is lost
    };
    for (const auto &c : cases) EXPECT_EQ(capture_is_bad(text_move(b, c.text), b), c.bad) << c.text;
    test_board ep("4k3/8/2q5/3pP3/8/8/8/4K3 w - d6 0 1");
    EXPECT_FALSE(capture_is_bad(text_move(&ep.b, "e5d6"), &ep.b));
}

TEST_F(OrderingTest, QuiescencePickerHandsOutOnlySafeCapturesAndChecks) {
    test_board t(STAGES_FEN);
    board *b = &t.b;
    EXPECT_EQ(move_texts(qs_picked(b, false)), std::vector<std::string>{"b7a8q"});
    // With checks: also the quiet checks that do not lose material.
    std::vector<std::string> with_checks = move_texts(qs_picked(b, true));
    ASSERT_FALSE(with_checks.empty());
    EXPECT_EQ(with_checks.front(), "b7a8q");
    for (size_t i = 1; i < with_checks.size(); i++) {
        move m = text_move(b, with_checks[i].c_str());
        EXPECT_TRUE(move_checks_king(m, b)) << with_checks[i];
        EXPECT_GE(exchange_eval(m, b), 0) << with_checks[i];
        EXPECT_FALSE(move_takes(m, b)) << with_checks[i];
    }
    EXPECT_NE(std::find(with_checks.begin(), with_checks.end(), "d1h5"), with_checks.end());
}

TEST_F(OrderingTest, EvasionsAreOrderedAndLegal) {
    // White in check from the rook on e8: Rxe8 (a good capture), the killer, then the king moves in
    // generation order; e1e2 stays on the checking file.
    test_board t("R3r3/7k/8/8/8/8/8/4K3 w - - 0 1");
    board *b = &t.b;
    memory().killers[1][0] = text_move(b, "e1f2");
    EXPECT_EQ(move_texts(picked(b, MOVE_NONE, 0, 1)),
              (std::vector<std::string>{"a8e8", "e1f2", "e1d1", "e1f1", "e1d2"}));
    EXPECT_EQ(move_texts(picked(b, text_move(b, "e1d1"), 0, 1)),
              (std::vector<std::string>{"e1d1", "a8e8", "e1f2", "e1f1", "e1d2"}));
    // The quiescence evasions: the capture first, then the rest in generation order.
    EXPECT_EQ(move_texts(qs_picked(b, false)),
              (std::vector<std::string>{"a8e8", "e1d1", "e1f1", "e1d2", "e1f2"}));
    // The pinned knight may not block the bishop: legality filters it out.
    test_board pinned("4r2k/8/8/8/1b6/8/4N3/4K3 w - - 0 1");
    expect_all_legal_once(&pinned.b, qs_picked(&pinned.b, false));
}

TEST_F(OrderingTest, HistoryHalvesAtTheLimit) {
    test_board t(STAGES_FEN);
    board *b = &t.b;
    move m = text_move(b, "d1d4"), other = text_move(b, "e1f2");
    int index = history_index(m, b), other_index = history_index(other, b);
    memory().history[index] = 2047;
    memory().history[other_index] = -5;
    history_on_best(memory(), m, b, 2, 3);
    EXPECT_EQ(memory().history[index], 1026);
    EXPECT_EQ(memory().history[other_index], -2);
    // Below the limit nothing else changes; a fail subtracts the depth.
    history_on_best(memory(), other, b, 3, 3);
    EXPECT_EQ(memory().history[other_index], 7);
    EXPECT_EQ(memory().history[index], 1026);
    history_on_fail(memory(), other, b, 5);
    EXPECT_EQ(memory().history[other_index], 2);
    // A long run of fails stops at the floor that keeps the ordering value a 16-bit number.
    for (int i = 0; i < 20000; i++) history_on_fail(memory(), other, b, 60);
    EXPECT_EQ(memory().history[other_index], HISTORY_FLOOR);
    EXPECT_EQ(memory().history[other_index] - HISTORY_QUIET_BASE, -32768);
    // Captures and promotions leave the tables alone.
    int16_t before[HISTORY_INDICES];
    std::copy(memory().history, memory().history + HISTORY_INDICES, before);
    history_on_best(memory(), text_move(b, "b7a8q"), b, 6, 3);
    history_on_fail(memory(), text_move(b, "c3d5"), b, 6);
    EXPECT_TRUE(std::equal(before, before + HISTORY_INDICES, memory().history));
}

TEST_F(OrderingTest, KillersKeepTheLastTwoDistinctMoves) {
    test_board t(STAGES_FEN);
    board *b = &t.b;
    move a = text_move(b, "d1d4"), c = text_move(b, "e1f2"), capture = text_move(b, "b7a8q");
    history_on_best(memory(), a, b, 1, 7);
    history_on_best(memory(), c, b, 1, 7);
    EXPECT_EQ(memory().killers[7][0], c);
    EXPECT_EQ(memory().killers[7][1], a);
    history_on_best(memory(), c, b, 1, 7); // already first: unchanged
    EXPECT_EQ(memory().killers[7][1], a);
    history_on_best(memory(), capture, b, 1, 7);
    EXPECT_EQ(memory().killers[7][0], c);
    EXPECT_EQ(memory().killers[6][0], MOVE_NONE);
}

TEST_F(OrderingTest, SuccessCountersHalveAtTheLimit) {
    test_board t(STAGES_FEN);
    board *b = &t.b;
    move m = text_move(b, "d1d4");
    int i = history_index(m, b);
    EXPECT_EQ(memory().history_hit[i], 1);
    EXPECT_EQ(memory().history_tried[i], 1);
    history_count(memory(), m, b, true);
    history_count(memory(), m, b, false);
    EXPECT_EQ(memory().history_hit[i], 2);
    EXPECT_EQ(memory().history_tried[i], 3);
    memory().history_tried[i] = 2046;
    memory().history_hit[i] = 1001;
    history_count(memory(), m, b, true); // 2047: no halving yet
    EXPECT_EQ(memory().history_tried[i], 2047);
    EXPECT_EQ(memory().history_hit[i], 1002);
    history_count(memory(), m, b, true); // would reach 2048
    EXPECT_EQ(memory().history_tried[i], 1024);
    EXPECT_EQ(memory().history_hit[i], 502);
    memory().history_tried[i] = 2047;
    memory().history_hit[i] = 1001;
    history_count(memory(), m, b, false);
    EXPECT_EQ(memory().history_tried[i], 1024);
    EXPECT_EQ(memory().history_hit[i], 501);
    // The picker reports the ratio for a history-ordered quiet move, 16384 for the table move.
    memory().history_hit[i] = 1;
    memory().history_tried[i] = 4;
    checkers chk;
    find_king_checkers(&chk, b);
    move_picker p;
    picker_init(&p, memory(), b, &chk, 3, 2, text_move(b, "d1h5"), 0);
    EXPECT_EQ(picker_next(&p), text_move(b, "d1h5"));
    EXPECT_EQ(p.success_ratio, SUCCESS_RATIO_FULL);
    for (move n; (n = picker_next(&p)) != MOVE_NONE && n != m;) {}
    EXPECT_EQ(p.success_ratio, 4096);
}

TEST_F(OrderingTest, CounterMoveFollowsThePreviousMove) {
    test_board t(STAGES_FEN);
    board *b = &t.b;
    move previous = text_move(b, "e7e6"), reply = text_move(b, "c3b5");
    counter_move_store(memory(), reply, previous, b);
    EXPECT_EQ(memory().counter_moves[piece_to_kind12[BLACK_PAWN]][square_to_64[SQ_E8 - 16]]
                                    [square_to_64[SQ_E8 - 32]],
              reply);
    // After a null move or at the root there is no counter-move: Nb5 comes with the other quiet moves.
    memory().killers[2][0] = memory().killers[2][1] = MOVE_NONE;
    std::vector<std::string> with = move_texts(picked(b, MOVE_NONE, previous));
    std::vector<std::string> without = move_texts(picked(b, MOVE_NONE, MOVE_NULL));
    EXPECT_EQ(with[1], "c3b5");
    EXPECT_NE(without[1], "c3b5");
    // A previous move whose target square is empty names no counter-move.
    EXPECT_EQ(move_texts(picked(b, MOVE_NONE, text_move(b, "e7e5"))), without);
}

TEST_F(OrderingTest, RootOrderScoresTableMoveCapturesKillersHistory) {
    test_board t(STAGES_FEN);
    board *b = &t.b;
    move_list list;
    collect_legal_moves(&list, b);
    memory().killers[0][0] = text_move(b, "e1f2");
    memory().killers[0][1] = text_move(b, "d1d4");
    memory().history[history_index(text_move(b, "c3e4"), b)] = 100;
    root_order(&list, b, text_move(b, "d1h5"), memory());
    const std::map<std::string, int> expected = {
        {"d1h5", 32766},       {"b7a8q", 23 + 4000},  {"b7a8n", 23 - 28000}, {"b7a8r", 23 - 28000},
        {"b7a8b", 23 - 28000}, {"c3d5", 4 - 28000},   {"d1d5", 1 - 28000},   {"b7b8q", -1 - 28000},
        {"b7b8r", -2 - 28000}, {"b7b8b", -3 - 28000}, {"b7b8n", -4 - 28000}, {"e1f2", 4},
        {"d1d4", 2},           {"c3e4", 100 - 14000},
    };
    for (int i = 0; i < list.size; i++) {
        std::string text = move_text(list.move[i]);
        auto it = expected.find(text);
        EXPECT_EQ(list.value[i], it == expected.end() ? -14000 : it->second) << text;
    }
}

} // namespace
