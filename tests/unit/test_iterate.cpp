// Mate scores as the reports show them.
#include <gtest/gtest.h>

#include "search/iterate.h"

namespace {

TEST(IterateTest, MateMoves) {
    struct Case {
        int value;
        bool mate;
        int moves;
    };
    const Case cases[] = {
        {30000 - 1, true, 1},   {30000 - 2, true, 1},  {30000 - 3, true, 2},   {30000, true, 0},
        {29745, true, 128},     {29744, false, 0},     {-29744, false, 0},     {0, false, 0},
        {-30000 + 2, true, -1}, {-30000 + 1, true, 0}, {-30000 + 4, true, -2}, {-30000, true, 0},
        {-29745, true, -127},   {3000, false, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(score_is_mate(c.value), c.mate) << c.value;
        EXPECT_EQ(score_mate_moves(c.value), c.moves) << c.value;
    }
}

} // namespace
