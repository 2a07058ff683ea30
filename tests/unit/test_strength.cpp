// The limited strength: the plan of each level and the noisy choice among the root variations.
#include <gtest/gtest.h>

#include "search/score.h"
#include "search/strength.h"

namespace {

// A move packs its from square above bit 6 and its to square in the low six bits, squares counted
// from a1 = 0 along the ranks: e2 is 8 * 1 + 4 = 12 and e4 is 8 * 3 + 4 = 28, giving 796.
constexpr uint16_t E2E4 = 12 << 6 | 28;
constexpr uint16_t D2D4 = 11 << 6 | 27;
constexpr uint16_t G1F3 = 6 << 6 | 21;
constexpr uint16_t C2C4 = 10 << 6 | 26;

best_line line_of(uint16_t m, int value, int depth) {
    best_line line{};
    line.move = m;
    line.value = value;
    line.depth = depth;
    line.pv[0] = m;
    line.pv[1] = 0;
    return line;
}

TEST(StrengthPlan, LevelsOrderBudgetAndNoise) {
    EXPECT_FALSE(strength_plan_for(strength_settings{false, 1000, 0}).active);
    EXPECT_FALSE(strength_plan_for(strength_settings{true, STRENGTH_ELO_MAX, 0}).active);
    EXPECT_FALSE(strength_plan_for(strength_settings{true, STRENGTH_ELO_MAX + 500, 0}).active);
    // Below the range reads as its bottom.
    const strength_plan bottom = strength_plan_for(strength_settings{true, STRENGTH_ELO_MIN, 0});
    const strength_plan below = strength_plan_for(strength_settings{true, 0, 0});
    EXPECT_EQ(below.node_budget, bottom.node_budget);
    EXPECT_EQ(below.noise_cp, bottom.noise_cp);
    // Up the levels the budget grows and the noise shrinks; the loss allowed stays below a queen.
    strength_plan previous = bottom;
    // The bottom level is already in previous, so the walk starts one step above it, and it ends
    // before the maximum, where the plan is no longer active. The budget must grow strictly, while
    // neighbouring levels may share the same noise.
    for (int elo = STRENGTH_ELO_MIN + 100; elo < STRENGTH_ELO_MAX; elo += 100) {
        const strength_plan plan = strength_plan_for(strength_settings{true, elo, 0});
        EXPECT_TRUE(plan.active) << elo;
        EXPECT_GT(plan.node_budget, previous.node_budget) << elo;
        EXPECT_LE(plan.noise_cp, previous.noise_cp) << elo;
        EXPECT_LT(plan.max_loss_cp, 500) << elo;
        EXPECT_EQ(plan.variations > 1, plan.noise_cp > 0) << elo;
        previous = plan;
    }
    // Without this, plans with zero noise at every level would pass the loop above.
    EXPECT_GT(bottom.noise_cp, 0);
    EXPECT_GE(bottom.variations, 3);
}

TEST(StrengthChoose, Candidates) {
    const strength_plan plan = strength_plan_for(strength_settings{true, STRENGTH_ELO_MIN, 0});
    struct row {
        const char *what;
        best_line lines[4];
        int count;
        // Bit i stands for lines[i]: 1 allows the first line alone, 15 allows all four.
        int allowed_mask; // the indexes that may be chosen
    };
    // Depth decides the third and fourth rows: beside a first line of depth 7, equal values at
    // depth 5 are out, yet depth 5 beside depth 6 still counts, so a line may lag by one iteration
    // but not by two.
    const row rows[] = {
        {"a mate for the side to move is played",
         {line_of(E2E4, SCORE_MATE - 3, 6), line_of(D2D4, 20, 6), line_of(G1F3, 15, 6), line_of(C2C4, 10, 6)},
         4,
         1},
        {"a loss beyond the allowed one is never chosen",
         {line_of(E2E4, 900, 6), line_of(D2D4, 0, 6), line_of(G1F3, -10, 6), line_of(C2C4, -20, 6)},
         4,
         1},
        {"a line of an older iteration is no candidate",
         {line_of(E2E4, 30, 7), line_of(D2D4, 30, 5), line_of(G1F3, 29, 5), line_of(C2C4, 0, 0)},
         4,
         1},
        {"close lines are all candidates",
         {line_of(E2E4, 30, 6), line_of(D2D4, 29, 6), line_of(G1F3, 28, 6), line_of(C2C4, 27, 5)},
         4,
         15},
        {"a single line", {line_of(E2E4, -50, 3)}, 1, 1},
    };
    for (const row &r : rows) {
        int seen = 0;
        for (uint64_t salt = 1; salt <= 400; salt++) {
            const int k = strength_choose(r.lines, r.count, plan, 0x1234567ULL, salt);
            // The assertion ends the test on a bad index, since the shifts below need k to be in
            // range.
            ASSERT_TRUE(k >= 0 && k < r.count) << r.what;
            EXPECT_TRUE(r.allowed_mask >> k & 1) << r.what << " chose " << k;
            // Gathers the chosen indexes over the 400 salts, to be compared with the whole mask
            // after the loop.
            seen |= 1 << k;
            // The same salt and position give the same choice.
            EXPECT_EQ(strength_choose(r.lines, r.count, plan, 0x1234567ULL, salt), k) << r.what;
        }
        // Close lines are each chosen now and then.
        EXPECT_EQ(seen, r.allowed_mask) << r.what;
    }
    // Without the limit the first line is played.
    const best_line close[2] = {line_of(E2E4, 30, 6), line_of(D2D4, 30, 6)};
    // Both lines have the value 30, so a default plan must settle the tie by order, whatever the
    // salt.
    for (uint64_t salt = 1; salt <= 50; salt++)
        EXPECT_EQ(strength_choose(close, 2, strength_plan{}, 1, salt), 0);
}

TEST(StrengthSalt, SeedFixesItAndNoSeedVaries) {
    uint64_t fresh_state = 0;
    EXPECT_EQ(strength_salt(strength_settings{true, 1200, 42}, &fresh_state), 42u);
    // Asking again with the same state shows that a nonzero seed comes back unchanged by earlier
    // calls.
    EXPECT_EQ(strength_salt(strength_settings{true, 1200, 42}, &fresh_state), 42u);
    // Seed 0 means no seed: two calls in a row on the same state must differ.
    const uint64_t a = strength_salt(strength_settings{true, 1200, 0}, &fresh_state);
    const uint64_t b = strength_salt(strength_settings{true, 1200, 0}, &fresh_state);
    EXPECT_NE(a, b);
}

} // namespace
