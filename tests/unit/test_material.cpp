// Material table: entries computed from piece counts, the weights and the options.
#include <gtest/gtest.h>

#include <string>

#include "eval/material.h"
#include "eval_setup.h"
#include "uci/option.h"

namespace {

// Counts by kind12 from the men of each side written as letters, king first ("KRP", "KR").
void counts_of(const std::string &white, const std::string &black, int32_t counts[12]) {
    for (int i = 0; i < 12; i++) counts[i] = 0;
    const std::string kinds = "PNBRQK";
    for (char c : white) counts[2 * kinds.find(c)]++;
    for (char c : black) counts[2 * kinds.find(c) + 1]++;
}

material_entry entry_of(const std::string &white, const std::string &black) {
    int32_t counts[12];
    counts_of(white, black, counts);
    material_entry e;
    material_compute(&e, counts, test_weights());
    return e;
}

class MaterialTest : public ::testing::Test {
  protected:
    void SetUp() override { eval_tables_ready(); }
    void TearDown() override { eval_tables_ready(); }
};

struct material_case {
    const char *white, *black;
    int kind, flags, side_white, side_black, scale_white, scale_black, phase, opening, endgame;
};

TEST_F(MaterialTest, EntriesAtDefaultWeights) {
    const material_case cases[] = {
        // Start position.
        {"KQRRBBNNPPPPPPPP", "KQRRBBNNPPPPPPPP", EG_NONE, 0, 8, 8, 16, 16, 0, 0, 0},
        // Bare kings and a lone minor piece.
        {"K", "K", EG_KvK, 1, 0, 0, 2, 2, 256, 0, 0},
        {"KN", "K", EG_KNvK, 1, 0, 0, 0, 2, 245, 325, 310},
        {"K", "KB", EG_KvKB, 1, 0, 0, 2, 0, 245, -325, -320},
        {"KR", "KN", EG_NONE, 0, 0, 0, 2, 0, 224, 165, 200},
        // Two knights: 0 against a bare king, 1 against pawns only; the pawn side gets 8.
        {"KNN", "K", EG_NONE, 0, 0, 0, 0, 2, 235, 650, 620},
        {"KNN", "KP", EG_NONE, 0, 0, 3, 1, 8, 235, 595, 550},
        {"KBB", "KN", EG_NONE, 0, 0, 0, 8, 0, 224, 370, 395},
        {"KBB", "KNP", EG_NONE, 0, 0, 4, 8, 4, 224, 315, 325},
        // Rook and pawn: 16 against a rook (H - G = 0 is not below 0), 8 against two minors.
        {"KRP", "KR", EG_KRPvKR, 0, 0, 0, 16, 2, 213, 75, 80},
        {"KR", "KRPP", EG_NONE, 0, 0, 0, 2, 16, 213, -150, -170},
        {"KRP", "KBN", EG_NONE, 0, 0, 0, 8, 2, 213, -105, -50},
        {"KRP", "KQ", EG_NONE, 0, 0, 0, 16, 16, 192, -430, -420},
        // Pure pawn endings: 150 per pawn in both phases.
        {"KPPP", "KPP", EG_NONE, 0, 1, 1, 16, 16, 256, 150, 150},
        {"KP", "K", EG_KPvK, 1, 1, 0, 16, 2, 256, 150, 150},
        {"K", "KP", EG_KvKP, 1, 0, 1, 2, 16, 256, -150, -150},
        // Small endings with a code.
        {"KB", "KB", EG_KBvKB, 3, 0, 0, 0, 0, 235, 0, 0},
        {"KN", "KN", EG_KNvKN, 0, 0, 0, 0, 0, 235, 0, 0},
        {"KQ", "KQ", EG_KQvKQ, 0, 0, 0, 0, 0, 171, 0, 0},
        {"KR", "KR", EG_KRvKR, 0, 0, 0, 0, 0, 213, 0, 0},
        {"KQ", "KP", EG_KQvKP, 0, 0, 3, 16, 16, 213, 920, 930},
        {"KP", "KR", EG_KPvKR, 0, 3, 0, 8, 16, 235, -435, -440},
        {"KBP", "K", EG_KBPvK, 1, 1, 0, 16, 2, 245, 400, 410},
        {"K", "KBP", EG_KvKBP, 1, 0, 1, 2, 16, 245, -400, -410},
        {"KNP", "K", EG_KNPvK, 0, 0, 0, 16, 2, 245, 400, 400},
        {"KNP", "KB", EG_NONE, 0, 4, 0, 4, 0, 235, 75, 80},
        {"KBP", "KB", EG_KBPvKB, 2, 3, 0, 4, 0, 235, 75, 90},
        {"KB", "KBPP", EG_NONE, 2, 0, 3, 0, 16, 235, -150, -180},
        {"KNP", "KN", EG_NONE, 0, 4, 0, 4, 0, 235, 75, 90},
        {"KN", "KP", EG_KNvKP, 0, 0, 3, 0, 8, 245, 270, 240},
        {"KRP", "KRP", EG_NONE, 0, 0, 0, 16, 16, 213, 0, 0},
        // Lone bishops need a pawn difference of at most 2.
        {"KBPP", "KB", EG_NONE, 2, 3, 0, 16, 0, 235, 150, 180},
        {"KBPPP", "KB", EG_NONE, 0, 3, 0, 16, 0, 235, 225, 270},
        // Queen and minor against queen and the other minor: +-10 endgame.
        {"KQN", "KQB", EG_NONE, 0, 8, 8, 2, 2, 149, 0, 0},
        {"KQB", "KQN", EG_NONE, 0, 8, 8, 2, 2, 149, 0, 0},
        // King shelter needs an enemy queen and a second enemy piece.
        {"KQR", "KQ", EG_NONE, 0, 0, 8, 16, 2, 149, 490, 510},
        // Bishop pair.
        {"K", "KBB", EG_NONE, 0, 0, 0, 2, 16, 235, -695, -705},
        // Promoted queens cannot push the phase below 0.
        {"KQQQQQ", "KQQ", EG_NONE, 0, 8, 8, 16, 16, 0, 2925, 3000},
    };
    for (const material_case &c : cases) {
        SCOPED_TRACE(std::string(c.white) + " v " + c.black);
        const material_entry e = entry_of(c.white, c.black);
        EXPECT_EQ(e.endgame_kind, c.kind);
        EXPECT_EQ(e.material_flags, c.flags);
        EXPECT_EQ(e.side_flags[WHITE], c.side_white);
        EXPECT_EQ(e.side_flags[BLACK], c.side_black);
        EXPECT_EQ(e.draw_scale[WHITE], c.scale_white);
        EXPECT_EQ(e.draw_scale[BLACK], c.scale_black);
        EXPECT_EQ(e.phase, c.phase);
        EXPECT_EQ(e.opening, c.opening);
        EXPECT_EQ(e.endgame, c.endgame);
    }
}

// Every pair of single men (or none) on each side: the code table read both ways.
TEST_F(MaterialTest, KindsAreMirrorImages) {
    // The code of the same material with the colours swapped.
    const int mirror_kind[28] = {0,  1,  3,  2,  5,  4,  7,  6,  8,  10, 9,  11, 13, 12,
                                 14, 16, 15, 18, 17, 19, 21, 20, 23, 22, 25, 24, 27, 26};
    const char *sides[] = {"K", "KP", "KN", "KB", "KR", "KQ", "KBP", "KNP", "KRP", "KPP", "KNN", "KRR"};
    for (const char *w : sides)
        for (const char *b : sides) {
            SCOPED_TRACE(std::string(w) + " v " + b);
            const material_entry e = entry_of(w, b), m = entry_of(b, w);
            EXPECT_EQ(e.material_flags, m.material_flags);
            EXPECT_EQ(e.side_flags[WHITE], m.side_flags[BLACK]);
            EXPECT_EQ(e.draw_scale[WHITE], m.draw_scale[BLACK]);
            EXPECT_EQ(e.phase, m.phase);
            EXPECT_EQ(e.opening, -m.opening);
            EXPECT_EQ(e.endgame, -m.endgame);
            EXPECT_EQ(m.endgame_kind, mirror_kind[e.endgame_kind]);
        }
}

struct weight_case {
    const char *option, *value;
    const char *white, *black;
    int opening, endgame;
};

TEST_F(MaterialTest, OptionsChangeTheValues) {
    const weight_case cases[] = {
        {"Material", "100", "KN", "K", 325, 310},
        {"Material", "0", "KN", "K", 0, 0},
        {"Material", "50", "KN", "K", 162, 155},
        {"Material", "50", "K", "KN", -162, -155}, // truncation toward zero
        {"Material", "400", "KN", "K", 1300, 1240},
        // 9 queens at 400 % no longer fit in 16 bits: the stored value wraps.
        {"Material", "400", "KQQQQQQQQQ", "K", static_cast<int16_t>(35100), static_cast<int16_t>(36000)},
        {"Vexa Exchange Bonus", "30", "KNN", "KP", 605, 560},
        {"Vexa Exchange Bonus", "0", "KNN", "KP", 575, 530},
        {"Vexa Rook Pawn Endgame Penalty", "25", "KRP", "KR", 75, 65},
        {"Vexa Rook Pawn Endgame Penalty", "25", "KR", "KRP", -75, -65},
        // Read and stored, but no value depends on it.
        {"Vexa King Pawn Endgame Bonus", "100", "KP", "K", 150, 150},
        {"Vexa King Pawn Endgame Bonus", "100", "KRP", "KR", 75, 80},
    };
    for (const weight_case &c : cases) {
        SCOPED_TRACE(std::string(c.option) + "=" + c.value + " " + c.white + " v " + c.black);
        eval_tables_ready();
        eval_set_option(c.option, c.value);
        const material_entry e = entry_of(c.white, c.black);
        EXPECT_EQ(e.opening, c.opening);
        EXPECT_EQ(e.endgame, c.endgame);
    }
}

TEST_F(MaterialTest, PercentWeights) {
    const struct {
        const char *value;
        int32_t weight;
    } cases[] = {{"100", 256}, {"50", 128}, {"0", 0}, {"400", 1024}, {"1", 3}, {"-50", -127}};
    for (const auto &c : cases) {
        eval_set_option("Material", c.value);
        EXPECT_EQ(test_weights().material, c.weight) << c.value;
    }
}

} // namespace
