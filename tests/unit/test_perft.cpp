// Perft: the leaf counts of the perft files (the standard values of the rules), whole and as a
// divide, and the board left as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/perft.h"
#include "movegen_support.h"
#include "perft_positions.h"

namespace {

// Gives the position as one FEN string, so that the test can compare the board before and after
// the counts with a single check.
std::string fen_of(const board *b) {
    char text[FEN_BUFFER_MIN];
    board_write_fen(b, text, sizeof text);
    return text;
}

TEST(Perft, CountsAndDivideOfThePerftFiles) {
    movegen_tables_ready();
    static board b;
    static move_list moves, legal;
    static uint64_t counts[MOVE_LIST_CAPACITY];
    const std::vector<start_position> cases = perft_file_positions();
    // Without this a missing or empty list of positions would let the loop below pass with nothing
    // tested.
    ASSERT_GT(cases.size(), 50u);
    for (const start_position &c : cases) {
        board_from_fen(&b, c.fen.c_str(), c.chess960);
        const std::string fen = fen_of(&b);
        const hash_key key = b.position_key;
        const int history = b.history_len;
        EXPECT_EQ(perft_count(&b, 0), 1u) << c.fen;
        // Element d - 1 holds the count for depth d. The loop ends at the first depth above 200000
        // leaves, which bounds the run time.
        for (size_t d = 1; d <= c.counts.size() && c.counts[d - 1] <= 200000; d++) {
            EXPECT_EQ(perft_count(&b, static_cast<int>(d)), c.counts[d - 1]) << c.fen << " depth " << d;
            uint64_t sum = 0;
            EXPECT_EQ(perft_divide(&b, static_cast<int>(d), &moves, counts), c.counts[d - 1]) << c.fen;
            // The divide fills counts in step with moves, one subtotal per root move, so the
            // subtotals must add up to the whole count.
            for (int i = 0; i < moves.size; i++) sum += counts[i];
            EXPECT_EQ(sum, c.counts[d - 1]) << c.fen << " depth " << d;
            collect_legal_moves(&legal, &b);
            EXPECT_EQ(list_text(moves), list_text(legal)) << c.fen;
        }
        EXPECT_EQ(fen_of(&b), fen) << c.fen;
        EXPECT_EQ(b.position_key, key) << c.fen;
        EXPECT_EQ(b.history_len, history) << c.fen;
    }
}

} // namespace
