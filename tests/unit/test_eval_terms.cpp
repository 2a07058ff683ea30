// The evaluation's terms as text: the same lines whether the caches hold tables or not, and a last
// line that gives eval_position's value.
#include <gtest/gtest.h>

#include <string>

#include "eval/terms.h"
#include "eval_setup.h"
#include "perft_positions.h"

namespace {

std::string report_text(const board *b, eval_cache &cache) {
    static eval_terms_text report;
    eval_terms_write(b, cache, &report);
    std::string text;
    for (int i = 0; i < report.count; i++) text += std::string(report.line[i]) + "\n";
    return text;
}

TEST(EvalReport, CachesDoNotChangeTheLines) {
    eval_tables_ready();
    eval_cache none{};
    static board b;
    int positions = 0;
    for (const start_position &p : perft_file_positions()) {
        board_from_fen(&b, p.fen.c_str(), p.chess960);
        const std::string fresh = report_text(&b, none);
        // Twice through the tables: once computing the entries, once reading them back.
        EXPECT_EQ(report_text(&b, test_cache()), fresh) << p.fen;
        EXPECT_EQ(report_text(&b, test_cache()), fresh) << p.fen;
        const std::string last = "eval " + std::to_string(eval_position(&b, -30000, 30000, none)) + "\n";
        ASSERT_GE(fresh.size(), last.size());
        EXPECT_EQ(fresh.substr(fresh.size() - last.size()), last) << p.fen;
        EXPECT_EQ(fresh.rfind("side to move     ", 0), 0u) << p.fen;
        positions++;
    }
    EXPECT_GT(positions, 50);
    EXPECT_EQ(none.pawns.entries, nullptr);
    // A drawn ending (bishops of opposite colours alone) reports its scales and the value 0 only.
    board_from_fen(&b, "4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1");
    const std::string drawn = report_text(&b, none);
    EXPECT_TRUE(drawn.ends_with("draw scales      white 0  black 0: both 0\neval 0\n")) << drawn;
}

} // namespace
