// The win/draw/loss model: chances that sum to 1000, never fall (the win) or rise (the loss) as the
// score rises, mirror each other between the two sides, and are certain for mate scores.
#include <gtest/gtest.h>

#include "board_setup.h"
#include "search/score.h"
#include "search/wdl.h"

namespace {

TEST(WdlTest, ChancesSumMonotonicAndMirrored) {
    // Materials beyond the model's range (bare kings, promoted queens) and scores beyond its limit
    // and into the endgame tables' band, but short of the mate scores.
    for (int material : {0, 3, 8, 20, 40, 60, 78, 100}) {
        wdl_permille before{0, 0, 1000};
        for (int score = -SCORE_TB_WIN; score <= SCORE_TB_WIN;
             score += score > -3000 && score < 3000 ? 1 : 250) {
            const wdl_permille w = wdl_from_score(score, material);
            const wdl_permille mirrored = wdl_from_score(-score, material);
            SCOPED_TRACE(testing::Message() << "score " << score << " material " << material);
            EXPECT_EQ(w.win + w.draw + w.loss, 1000);
            EXPECT_TRUE(w.win >= 0 && w.draw >= 0 && w.loss >= 0);
            EXPECT_GE(w.win, before.win);
            EXPECT_LE(w.loss, before.loss);
            EXPECT_LE(std::abs(w.win - mirrored.loss), 1); // the loss may give way to a rounding
            before = w;
        }
        // A level score is mostly a draw at full material; a large one is as good as decided.
        const wdl_permille level = wdl_from_score(0, material);
        EXPECT_EQ(level.win, level.loss) << material;
        EXPECT_EQ(wdl_from_score(1500, material).win, 1000) << material;
        EXPECT_EQ(wdl_from_score(-1500, material).loss, 1000) << material;
    }
}

TEST(WdlTest, MateScoresAreCertain) {
    for (int plies : {1, 2, 9, 100}) {
        EXPECT_EQ(wdl_from_score(SCORE_MATE - plies, 40).win, 1000) << plies;
        EXPECT_EQ(wdl_from_score(-SCORE_MATE + plies, 40).loss, 1000) << plies;
    }
}

TEST(WdlTest, MaterialCountsBothSides) {
    EXPECT_EQ(wdl_material(*board_at("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1")), 78);
    EXPECT_EQ(wdl_material(*board_at("4k3/8/8/8/8/8/8/4K3 w - - 0 1")), 0);
    EXPECT_EQ(wdl_material(*board_at("4k3/pp6/8/8/8/8/8/QR2K1B1 b - - 0 1")), 2 + 9 + 5 + 3);
}

} // namespace
