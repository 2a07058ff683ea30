// Evaluation driver: tempo, draw scales, bishops of opposite colours, the
// result limit, the lazy cut-offs, the weights, and the evaluation of random
// positions against their mirror images.
#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "board/exchange.h"
#include "board/rules.h"
#include "board/movegen.h"
#include "eval/passed.h"
#include "eval_setup.h"

namespace {

class EvalTest : public ::testing::Test {
  protected:
    void SetUp() override { eval_tables_ready(); }
    void TearDown() override {
        option_defaults(test_engine().options);
        eval_set_option("Material", "100");
    }
};

constexpr int32_t FULL_ALPHA = -30000, FULL_BETA = 30000;

int32_t eval_fen(const char *fen, int32_t alpha = FULL_ALPHA, int32_t beta = FULL_BETA) {
    test_board t(fen);
    return eval_position(&t.b, alpha, beta, test_cache());
}

eval_trace trace_fen(const char *fen, int32_t alpha = FULL_ALPHA, int32_t beta = FULL_BETA) {
    test_board t(fen);
    eval_trace tr;
    const int32_t v = eval_position_traced(&t.b, alpha, beta, test_cache(), &tr);
    EXPECT_EQ(v, tr.result);
    EXPECT_EQ(v, eval_position(&t.b, alpha, beta, test_cache()));
    return tr;
}

// Only material, tempo and the unweighted patterns remain.
void neutral_weights() {
    for (const char *name :
         {"Piece Activity", "King Safety", "Passed Pawns", "Pawn Structure", "Piece Square Activity"})
        eval_set_option(name, "0");
}

struct value_case {
    const char *fen;
    int32_t value;
};

TEST_F(EvalTest, TempoBelongsToTheSideToMove) {
    const value_case cases[] = {
        // Phase 0: all 20 of the opening tempo.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 20},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 20},
        // Phase 128: (20 * 128 + 10 * 128) / 256.
        {"r2qk3/8/8/8/8/8/8/R2QK3 w - - 0 1", 15},
        {"r2qk3/8/8/8/8/8/8/R2QK3 b - - 0 1", 15},
        // Bare kings are not 0: 10 at phase 256, scaled by 2 / 16.
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 1},
        {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", 1},
    };
    for (const value_case &c : cases) EXPECT_EQ(eval_fen(c.fen), c.value) << c.fen;
}

TEST_F(EvalTest, DrawScales) {
    // Bishop against bishop without pawns: both scales 0, value 0 before any later term.
    for (const char *fen : {"4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", "2b1k3/8/8/8/8/8/8/2B1K3 b - - 0 1"}) {
        const eval_trace t = trace_fen(fen);
        EXPECT_EQ(t.exit, EVAL_EXIT_DRAWN) << fen;
        EXPECT_EQ(t.result, 0) << fen;
    }
    // Two knights cannot win: White's positive score becomes 0.
    const eval_trace knights = trace_fen("4k3/8/8/8/8/8/8/2N1KN2 w - - 0 1");
    EXPECT_GT(knights.blended, 0);
    EXPECT_EQ(knights.result, 0);

    neutral_weights();
    const value_case cases[] = {
        // Rook against knight: White's scale 2, truncated toward zero both ways
        // (blended 206 and 184 for White, -206 and -184 for the mirror image).
        {"4k3/8/8/8/8/8/8/R3K1n1 w - - 0 1", 25},
        {"4k3/8/8/8/8/8/8/R3K1n1 b - - 0 1", -23},
        {"r3k1N1/8/8/8/8/8/8/4K3 b - - 0 1", 25},
        {"r3k1N1/8/8/8/8/8/8/4K3 w - - 0 1", -23},
        // Lone bishops on squares of different colours halve a full scale ...
        {"2b1k3/8/8/8/8/8/5PP1/2B1K3 w - - 0 1", 94},
        // ... but not on squares of one colour ...
        {"4kb2/8/8/8/8/8/5PP1/2B1K3 w - - 0 1", 188},
        // ... and a scale already lowered to 4 stays 4 (blended 99, then 77 with Black to move).
        {"4k3/8/b7/8/8/8/5P2/2B1K3 w - - 0 1", 24},
        {"4k3/8/b7/8/8/8/5P2/2B1K3 b - - 0 1", -19},
    };
    for (const value_case &c : cases) EXPECT_EQ(eval_fen(c.fen), c.value) << c.fen;
}

TEST_F(EvalTest, ResultStaysBelowMateScores) {
    eval_set_option("Material", "400");
    const char *fen = "8/8/8/8/7k/8/QQQQ4/QQQQK3 w - - 0 1";
    const eval_trace t = trace_fen(fen);
    EXPECT_GT(t.scaled, EVAL_LIMIT);
    EXPECT_EQ(t.result, EVAL_LIMIT);
    EXPECT_EQ(eval_fen("8/8/8/8/7k/8/QQQQ4/QQQQK3 b - - 0 1"), -EVAL_LIMIT);
    // A lazy exit is not scaled, but it too stays within the non-mate range.
    for (const char *lazy :
         {"6nk/6nn/8/8/8/8/QQQQB3/QQQQKR2 w - - 0 1", "6nk/6nn/8/8/8/8/QQQQB3/QQQQKR2 b - - 0 1"}) {
        const eval_trace l = trace_fen(lazy, -1, 0);
        EXPECT_EQ(l.exit, EVAL_EXIT_LAZY) << lazy;
        EXPECT_EQ(std::abs(l.result), EVAL_LIMIT) << lazy;
    }
}

// The rough scores of the two lazy cut-offs, rebuilt from the terms of a full evaluation.
struct rough_scores {
    int32_t first, second;
};

rough_scores rough_of(const eval_trace &t, bool black_to_move) {
    auto blend = [&](int64_t o, int64_t e) {
        int64_t s = (o * (256 - t.phase) + e * t.phase) / 256;
        return static_cast<int32_t>(black_to_move ? -s : s);
    };
    int64_t o = int64_t{t.material[0]} + t.piece_square[0] + t.tempo[0] + t.patterns[0];
    int64_t e = int64_t{t.material[1]} + t.piece_square[1] + t.tempo[1] + t.patterns[1];
    const int32_t first = blend(o, e);
    o += t.pawns[0] + t.king_safety + t.passed[0];
    e += t.pawns[1] + t.passed[1];
    return {first, blend(o, e)};
}

// Four pieces besides the king on each side (and a passed pawn, so that the
// pawn terms and passed pawns separate the two rough scores).
const char *const lazy_positions[] = {
    "rnb1k3/8/8/8/8/8/P7/R1BQK2R w K - 0 1",
    "rnb1k3/8/8/8/8/8/P7/R1BQK2R b K - 0 1",
    "r1bqk2r/p7/8/8/8/8/8/RNB1K3 w k - 0 1",
    "r1bqk2r/pp3ppp/2n2n2/8/3P4/2N2N2/PP3PPP/R1BQK2R b KQkq - 0 1",
};

TEST_F(EvalTest, LazyCutOffs) {
    for (const char *fen : lazy_positions) {
        SCOPED_TRACE(fen);
        test_board board(fen);
        const bool black = board.b.side_to_move == BLACK;
        const eval_trace full = trace_fen(fen);
        ASSERT_EQ(full.exit, EVAL_EXIT_FULL);
        const rough_scores r = rough_of(full, black);

        // First cut-off: rough - 200 >= beta, or rough + 200 <= alpha; the rough score comes back.
        eval_trace t = trace_fen(fen, r.first - 201, r.first - 200);
        EXPECT_EQ(t.exit, EVAL_EXIT_LAZY);
        EXPECT_EQ(t.result, r.first);
        t = trace_fen(fen, r.first + 200, r.first + 201);
        EXPECT_EQ(t.exit, EVAL_EXIT_LAZY);
        EXPECT_EQ(t.result, r.first);
        // Just inside the margin the pawn terms are added.
        t = trace_fen(fen, r.first - 200, r.first - 199);
        EXPECT_NE(t.exit, EVAL_EXIT_LAZY);

        // Second cut-off, with the mobility margin, when the first one did not fire.
        // (The positions are chosen so that the pawn terms move the rough score by less than
        // the difference of the two margins.)
        const int32_t beta = r.second - 125;
        ASSERT_TRUE(beta > r.first - 200 && r.second + 125 < r.first + 200);
        t = trace_fen(fen, beta - 1, beta);
        EXPECT_EQ(t.exit, EVAL_EXIT_LAZY_MOB);
        EXPECT_EQ(t.result, r.second);
        t = trace_fen(fen, r.second + 125, r.second + 126);
        EXPECT_EQ(t.exit, EVAL_EXIT_LAZY_MOB);
        EXPECT_EQ(t.result, r.second);
        // Inside both margins the full value comes back.
        ASSERT_TRUE(std::abs(full.result - r.first) < 199 && std::abs(full.result - r.second) < 124);
        t = trace_fen(fen, full.result - 1, full.result + 1);
        EXPECT_EQ(t.exit, EVAL_EXIT_FULL);
        EXPECT_EQ(t.result, full.result);
    }
}

TEST_F(EvalTest, LazyMarginOptions) {
    const char *fen = lazy_positions[0];
    const rough_scores r = rough_of(trace_fen(fen), false);
    // A margin of 0 cuts at beta = rough itself; the default 200 does not.
    EXPECT_NE(trace_fen(fen, r.first - 1, r.first).exit, EVAL_EXIT_LAZY);
    eval_set_option("Vexa Lazy Eval Margin", "0");
    EXPECT_EQ(trace_fen(fen, r.first - 1, r.first).exit, EVAL_EXIT_LAZY);
    eval_set_option("Vexa Lazy Eval Margin", "900");
    EXPECT_NE(trace_fen(fen, r.first - 501, r.first - 500).exit, EVAL_EXIT_LAZY);
    EXPECT_EQ(trace_fen(fen, r.first - 901, r.first - 900).exit, EVAL_EXIT_LAZY);
    eval_set_option("Vexa Lazy Eval Margin", "900");
    eval_set_option("Vexa Lazy Eval Mobility Margin", "0");
    const eval_trace t = trace_fen(fen, r.second - 1, r.second);
    EXPECT_EQ(t.exit, EVAL_EXIT_LAZY_MOB);
    EXPECT_EQ(t.result, r.second);
}

// Windows far on either side, narrow and wide ones.
const int32_t windows[][2] = {{-30000, 30000},  {-1, 0},          {0, 1},
                              {2000, 2001},     {-2001, -2000},   {29000, 29001},
                              {-29001, -29000}, {-30000, -29999}, {29999, 30000}};

TEST_F(EvalTest, NoLazyExitWithTwoPiecesOrLessOnOneSide) {
    // White has four pieces besides the king, Black two: a big lead, never a lazy exit.
    for (const char *fen : {"r3k1n1/8/8/8/8/8/8/RNBQK2R w K - 0 1", "rnbqk2r/8/8/8/8/8/8/R3K1N1 b k - 0 1"}) {
        const int32_t full = eval_fen(fen);
        for (const auto &w : windows) {
            const eval_trace t = trace_fen(fen, w[0], w[1]);
            EXPECT_EQ(t.exit, EVAL_EXIT_FULL) << fen << " " << w[0];
            EXPECT_EQ(t.result, full) << fen << " " << w[0];
        }
    }
}

// Random legal games from the start position, visiting every position reached.
template <typename Visit> void random_games(int games, int plies, Visit visit) {
    std::mt19937 rng(20261222);
    for (int g = 0; g < games; g++) {
        test_board t;
        for (int ply = 0; ply < plies; ply++) {
            move_list list;
            collect_legal_moves(&list, &t.b);
            if (list.size == 0 || t.b.halfmove_clock >= 100) break;
            const move m = list.move[rng() % list.size];
            undo_info u;
            board_play_move(&t.b, m, &u);
            visit(t.b);
        }
    }
}

std::string fen_of(const board &b) {
    char buffer[128];
    EXPECT_TRUE(board_write_fen(&b, buffer, sizeof buffer));
    return buffer;
}

// The square of the mirror image: the same file on the rank counted from the other side.
int mirror_square(int sq) {
    return ((15 - (sq >> 4)) << 4) | (sq & 15);
}

// Among equal attackers the exchange spends the last one listed first, and both colours list
// from a1 upwards, so with different x-ray pieces behind two equal attackers a position and its
// mirror image can differ in an exchange value; the evaluation reads such values only for the
// push of a passed pawn. True when one of those pushes differs between the two boards.
bool passed_push_exchange_differs(const board &b, const board &m) {
    pawn_entry pe;
    pawn_compute(&pe, &b, test_weights());
    for (int c = WHITE; c <= BLACK; c++) {
        for (int i = 0; i < b.pawn_count[c]; i++) {
            const int s = b.pawn_list[c][i];
            if (!(pe.passed_files[c] & (1 << ((s & 15) - 4)))) continue;
            const int t = s + pawn_step[c];
            if (b.cell[t] != EMPTY) continue;
            const bool safe = exchange_eval(move_make(s, t), &b) >= 0;
            const bool mirror_safe = exchange_eval(move_make(mirror_square(s), mirror_square(t)), &m) >= 0;
            if (safe != mirror_safe) return true;
        }
    }
    return false;
}

// The king-zone lists keep two offsets, so a queen beside a king on the edge of the board is
// seen from one side and not from the other; that only matters when king safety is evaluated.
bool king_zone_differs(const board &b, const board &m) {
    return king_zone_asymmetric(&b) || king_zone_asymmetric(&m);
}

TEST_F(EvalTest, MirrorImagesEvaluateAlike) {
    int compared = 0, excluded = 0;
    random_games(40, 160, [&](const board &b) {
        const std::string fen = fen_of(b);
        test_board m(mirror_fen(fen).c_str());
        if (king_zone_differs(b, m.b) || passed_push_exchange_differs(b, m.b)) {
            excluded++;
            return;
        }
        compared++;
        for (const auto &w : windows) {
            const int32_t v = eval_position(&b, w[0], w[1], test_cache());
            const int32_t mv = eval_position(&m.b, w[0], w[1], test_cache());
            ASSERT_EQ(v, mv) << fen << " window " << w[0] << " " << w[1];
        }
    });
    // The exclusions are rare; almost every position is compared.
    EXPECT_GT(compared, 20 * excluded);
}

TEST_F(EvalTest, WindowDoesNotMatterWithoutLazyEval) {
    eval_set_option("Vexa Lazy Eval", "false");
    random_games(10, 160, [&](const board &b) {
        const int32_t full = eval_position(&b, FULL_ALPHA, FULL_BETA, test_cache());
        for (const auto &w : windows)
            ASSERT_EQ(eval_position(&b, w[0], w[1], test_cache()), full) << fen_of(b);
    });
}

TEST_F(EvalTest, TablesAgreeWithFreshEntries) {
    random_games(20, 200, [&](const board &b) {
        material_entry cached, fresh;
        material_probe(&cached, &b, test_cache().materials, test_weights());
        material_compute(&fresh, b.kind_count, test_weights());
        fresh.lock = static_cast<uint32_t>(b.material_key >> 32);
        ASSERT_EQ(std::memcmp(&cached, &fresh, sizeof fresh), 0) << fen_of(b);
        pawn_entry pawns, pawns_fresh;
        pawn_probe(&pawns, &b, test_cache().pawns, test_weights());
        pawn_compute(&pawns_fresh, &b, test_weights());
        pawns_fresh.lock = static_cast<uint32_t>(b.pawn_key >> 32);
        ASSERT_EQ(std::memcmp(&pawns, &pawns_fresh, sizeof pawns), 0) << fen_of(b);
    });
}

// The memo of positions answers every window exactly as a fresh evaluation would, whatever the
// windows it met before: a narrow window that stopped at a lazy cut-off, then one that needs the
// later terms. The windows straddle both lazy margins around the position's value.
TEST_F(EvalTest, MemoAnswersAsAFreshEvaluation) {
    eval_cache fresh{}; // holds no tables: every term is computed afresh
    std::mt19937 rng(20261225);
    int answered = 0;
    random_games(20, 160, [&](const board &b) {
        const int32_t v = eval_position(&b, FULL_ALPHA, FULL_BETA, fresh);
        std::vector<std::array<int32_t, 2>> probes;
        for (const auto &w : windows) probes.push_back({w[0], w[1]});
        for (int32_t edge : {v - 326, v - 325, v - 201, v - 200, v - 126, v - 125, v + 124, v + 125, v + 200,
                             v + 201, v + 325})
            probes.push_back({edge, edge + 1});
        std::shuffle(probes.begin(), probes.end(), rng);
        for (const auto &w : probes) {
            ASSERT_EQ(eval_position(&b, w[0], w[1], test_cache()), eval_position(&b, w[0], w[1], fresh))
                << fen_of(b) << " window " << w[0] << " " << w[1];
            answered++;
        }
    });
    EXPECT_GT(answered, 10000);
}

// The percentage options: 0 removes a term, 50 halves it (truncating toward zero), 400 quadruples it.
TEST_F(EvalTest, PercentageWeights) {
    const char *fens[] = {
        "r1bqk2r/pp3ppp/2n2n2/8/3P4/2N2N2/PP3PPP/R1BQK2R b KQkq - 0 1",
        "r4rk1/pp3ppp/2n1q3/3p4/3P4/2PBQ2P/P4PP1/R4RK1 w - - 0 1",
        "4k3/2n5/8/4P3/4K3/8/8/8 w - - 0 1",
        "6k1/5ppp/8/1P6/8/8/5PPP/3R2K1 w - - 0 1",
    };
    for (const char *fen : fens) {
        SCOPED_TRACE(fen);
        const eval_trace base = trace_fen(fen);
        for (const char *name : {"Piece Activity", "King Safety", "Passed Pawns"}) {
            SCOPED_TRACE(name);
            const struct {
                const char *percent;
                int32_t multiply, divide;
            } weights[] = {{"0", 0, 1}, {"50", 1, 2}, {"400", 4, 1}};
            for (const auto &w : weights) {
                eval_set_option(name, w.percent);
                const eval_trace t = trace_fen(fen);
                eval_set_option(name, "100");
                const bool pieces = std::strcmp(name, "Piece Activity") == 0;
                const bool king = std::strcmp(name, "King Safety") == 0;
                const bool passed = std::strcmp(name, "Passed Pawns") == 0;
                auto expect = [&](int32_t changed, int32_t unchanged, bool affected) {
                    EXPECT_EQ(changed, affected ? unchanged * w.multiply / w.divide : unchanged) << w.percent;
                };
                expect(t.pieces[0], base.pieces[0], pieces);
                expect(t.pieces[1], base.pieces[1], pieces);
                expect(t.king_safety, base.king_safety, king);
                expect(t.passed[0], base.passed[0], passed);
                expect(t.passed[1], base.passed[1], passed);
            }
        }
    }
}

// Weights: (percent * 256 + 50) / 100 and value * weight / 256, both truncating toward zero;
// extreme option values saturate instead of overflowing.
TEST(EvalWeights, FixedPointArithmetic) {
    constexpr int32_t MAX = std::numeric_limits<int32_t>::max(), MIN = std::numeric_limits<int32_t>::min();
    const struct {
        int32_t percent, weight;
    } percents[] = {{100, 256}, {50, 128},   {0, 0},     {400, 1024},
                    {33, 84},   {-50, -127}, {MAX, MAX}, {MIN, MIN}};
    for (const auto &c : percents) EXPECT_EQ(eval_percent_weight(c.percent), c.weight) << c.percent;
    const struct {
        int64_t value;
        int32_t weight, result;
    } products[] = {
        {-45, 128, -22},
        {45, 128, 22},
        {-1, 255, 0},
        {100, 1024, 400},
        {7, 0, 0},
        {MAX, MAX, MAX},
        {MAX, MIN, MIN},
        {int64_t{1} << 40, MAX, MAX},
        {-(int64_t{1} << 40), MAX, MIN},
        {INT64_MAX, 2, MAX},
        {INT64_MIN, 2, MIN},
        {INT64_MIN, -1, MAX},
    };
    for (const auto &c : products)
        EXPECT_EQ(eval_apply_weight(c.value, c.weight), c.result) << c.value << " " << c.weight;
}

} // namespace
