// Line occupancy: every stop the reach table gives equals the walk along the cells, and the
// bytes kept by make and take back equal a rebuild (board_fault, over the make/take-back walks).
#include <gtest/gtest.h>

#include "board/lines.h"
#include "board_setup.h"
#include "perft_positions.h"

namespace {

constexpr int LINE_STEPS[8] = {-17, -16, -15, -1, 1, 15, 16, 17};

TEST(LinesTest, StopsEqualTheWalkOnEveryLine) {
    int checked = 0;
    visit_oracle_positions(20000, 7, [&](board *b) {
        EXPECT_EQ(board_fault(*b), "");
        for (int i = 0; i < 64; i++) {
            const int sq = square_from_64[i];
            for (int step : LINE_STEPS) {
                int t = sq + step;
                while (b->cell[t] == EMPTY) t += step;
                ASSERT_EQ(board_line_stop(b, sq, step), t) << "square " << sq << " step " << step;
                ++checked;
            }
        }
    });
    EXPECT_GT(checked, 20000 * 64 * 8 - 1);
}

// Two kings alone: most lines run to the edge, where the short diagonals' missing positions stop
// them one step past their last square.
TEST(LinesTest, EmptyLinesStopOnTheEdgeCell) {
    board b;
    board_from_fen(&b, "7k/8/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(board_line_stop(&b, SQ_A1, 15), SQ_A1 + 15);
    EXPECT_EQ(board_line_stop(&b, SQ_B1, 15), SQ_B1 + 2 * 15);
    EXPECT_EQ(board_line_stop(&b, SQ_H1, 15), SQ_A8 + 15);
    EXPECT_EQ(board_line_stop(&b, SQ_G1, 17), SQ_G1 + 2 * 17);
    EXPECT_EQ(board_line_stop(&b, SQ_A1, 17), SQ_H8);
    EXPECT_EQ(board_line_stop(&b, SQ_H8, -17), SQ_A1);
}

} // namespace
