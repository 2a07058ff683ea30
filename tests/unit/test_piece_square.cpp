// Piece-square values at chosen squares, the weights, the mirror rule for Black, and the options.
#include <gtest/gtest.h>

#include "board_setup.h"
#include "uci/option.h"
#include "uci/setoption.h"
#include "uci/position.h"
#include "uci/settings.h"

// Looks up one table entry by square name: the text becomes a mailbox square, and square_to_64
// turns that into the 0 to 63 index the table uses.
static int psq(int kind, const char *square, int phase) {
    return piece_square_table[kind][square_to_64[square_read_text(square)]][phase];
}

// Weights are fixed-point numbers in which 256 stands for 100 percent. Adding 50 before the
// division by 100 rounds to the nearest: 33 percent is 84.48 and gives 84.
TEST(PieceSquare, WeightFromPercent) {
    EXPECT_EQ(piece_square_weight(100), 256);
    EXPECT_EQ(piece_square_weight(50), 128);
    EXPECT_EQ(piece_square_weight(0), 0);
    EXPECT_EQ(piece_square_weight(400), 1024);
    EXPECT_EQ(piece_square_weight(33), 84); // (33 * 256 + 50) / 100 = 84.98
}

TEST(PieceSquare, ValuesAtFullWeight) {
    board_tables_ready();
    piece_square_build(256, 256, 256);
    constexpr int O = PSQ_OPENING, E = PSQ_ENDGAME;
    struct row {
        int kind;
        const char *square;
        int phase, value;
    };
    // Even kinds are White's and the odd kind after each is Black's, with the sign turned and the
    // rank mirrored: kind 2 on a8 is -135, so kind 3 on a1 is 135.
    const row rows[] = {
        {2, "a1", O, -50},  {2, "a1", E, -40}, {2, "a8", O, -135}, {2, "h8", O, -135}, {2, "d5", O, 20},
        {2, "d5", E, 10},   {4, "c1", O, -16}, {4, "c1", E, -9},   {4, "d4", O, 8},    {4, "d4", E, 6},
        {4, "a1", O, -18},  {4, "h1", O, -18}, {4, "g7", O, 0},    {4, "f3", O, 4},    {4, "a8", O, -8},
        {4, "b1", O, -18},  {0, "e4", O, 25},  {0, "a2", O, -15},  {0, "d3", O, 15},   {0, "e5", O, 15},
        {0, "e6", O, 5},    {6, "a4", O, -6},  {6, "d7", O, 3},    {8, "d1", O, -5},   {8, "d2", O, 0},
        {8, "d4", E, 8},    {8, "a1", E, -24}, {10, "g1", O, 50},  {10, "a1", O, 40},  {10, "e1", O, 10},
        {10, "e8", O, -70}, {10, "d4", E, 24}, {10, "a1", E, -72}, {11, "g8", O, -50}, {3, "a1", O, 135},
        {1, "e5", O, -25},
    };
    for (const row &r : rows) EXPECT_EQ(psq(r.kind, r.square, r.phase), r.value) << r.kind << " " << r.square;
    // Kinds 0 and 6 have no endgame part on any square.
    for (int sq = 0; sq < 64; sq++) {
        EXPECT_EQ(piece_square_table[0][sq][E], 0);
        EXPECT_EQ(piece_square_table[6][sq][E], 0);
    }
}

TEST(PieceSquare, BlackMirrorsWhiteNegated) {
    board_tables_ready();
    for (int weight : {256, 128, 77}) {
        // Three different weights, so that an entry scaled by the wrong one for either colour
        // would break the equality.
        piece_square_build(weight, weight + 3, weight + 5);
        for (int kind = 0; kind < 12; kind += 2)
            for (int sq = 0; sq < 64; sq++)
                for (int phase = 0; phase < 2; phase++)
                    ASSERT_EQ(piece_square_table[kind + 1][sq][phase],
                              -piece_square_table[kind][sq ^ 56][phase]);
    }
    // The table is shared by all tests in the program, so full weight is put back for those that
    // expect the plain values without building it themselves.
    piece_square_build(256, 256, 256);
}

TEST(PieceSquare, WeightsScaleTheirOwnEntries) {
    board_tables_ready();
    // The first weight scales kinds 2 and 4 and the king's endgame values; the king's opening
    // values and the pawns keep theirs.
    piece_square_build(128, 256, 256);
    EXPECT_EQ(psq(2, "a1", PSQ_OPENING), -25);
    EXPECT_EQ(psq(2, "a1", PSQ_ENDGAME), -20);
    EXPECT_EQ(psq(4, "c1", PSQ_ENDGAME), -4); // -9 * 128 / 256 truncates toward zero
    EXPECT_EQ(psq(10, "a1", PSQ_ENDGAME), -36);
    EXPECT_EQ(psq(10, "g1", PSQ_OPENING), 50); // king opening follows the king-safety weight
    EXPECT_EQ(psq(0, "e4", PSQ_OPENING), 25);

    // The second weight reaches the king's opening values alone, so the endgame value on a1 stays
    // at -72.
    piece_square_build(256, 0, 256);
    for (int sq = 0; sq < 64; sq++) {
        EXPECT_EQ(piece_square_table[10][sq][PSQ_OPENING], 0);
        EXPECT_EQ(piece_square_table[11][sq][PSQ_OPENING], 0);
    }
    EXPECT_EQ(psq(10, "a1", PSQ_ENDGAME), -72);

    // The third weight governs the pawn entries; the knight's -50 shows that the others do not
    // follow it.
    piece_square_build(256, 256, 0);
    for (int sq = 0; sq < 64; sq++)
        for (int phase = 0; phase < 2; phase++) EXPECT_EQ(piece_square_table[0][sq][phase], 0);
    EXPECT_EQ(psq(2, "a1", PSQ_OPENING), -50);
    piece_square_build(256, 256, 256);
}

// The weights applied from the options rebuild the table from their three percentages.
TEST(PieceSquare, AppliedWeightsReadTheOptions) {
    board_tables_ready();
    option_defaults(test_engine().options);
    ASSERT_TRUE(option_store(test_engine().options, "Piece Square Activity", "50"));
    ASSERT_TRUE(option_store(test_engine().options, "King Safety", "0"));
    // Builds the table from both stored options at once: 50 percent is weight 128, and -50 * 128 /
    // 256 is -25. The pawn option keeps its default, hence the unchanged 25 on e4.
    settings_apply_weights(test_engine());
    EXPECT_EQ(psq(2, "a1", PSQ_OPENING), -25);
    EXPECT_EQ(psq(10, "g1", PSQ_OPENING), 0);
    EXPECT_EQ(psq(0, "e4", PSQ_OPENING), 25);
    // The engine's options outlive the test, so both they and the table built from them are reset.
    option_defaults(test_engine().options);
    settings_apply_weights(test_engine());
    EXPECT_EQ(psq(2, "a1", PSQ_OPENING), -50);
    EXPECT_EQ(psq(10, "g1", PSQ_OPENING), 50);
    piece_square_build(256, 256, 256);
}

TEST(PieceSquare, BoardSumsFollowTheTable) {
    test_board start;
    EXPECT_EQ(start.b.psq_opening, 0); // the start position is symmetric
    EXPECT_EQ(start.b.psq_endgame, 0);
    test_board t("4k3/8/8/8/8/8/8/N3K3 w - - 0 1");
    // Knight on a1, white king on e1, black king on e8. These numbers need the table at full
    // weight, which this test does not build itself.
    EXPECT_EQ(t.b.psq_opening, -50 + 10 - 10); // black king e8 mirrors the white king on e1
    EXPECT_EQ(t.b.psq_endgame, board_psq_endgame_sum(&t.b));
}

// A weight set after the position keeps the position's sums those of the table now in use: the
// same as setting the position afresh, and the moves played from it add and remove the same table.
TEST(PieceSquare, WeightChangeRefreshesTheCurrentPosition) {
    board_tables_ready();
    option_defaults(test_engine().options);
    settings_apply_weights(test_engine());
    char line[] = "position startpos moves e2e4 e7e5 g1f3";
    handle_position(test_engine(), line);
    ASSERT_TRUE(option_set(test_engine(), "Piece Square Activity", "0"));
    board refreshed;
    // The copy keeps the sums as they stand after the option change; the second position command
    // overwrites the engine's board.
    board_copy(&refreshed, &test_engine().position);
    char again[] = "position startpos moves e2e4 e7e5 g1f3";
    handle_position(test_engine(), again);
    // Sums left over from the old table would still hold knight values, which the replayed
    // position under weight 0 no longer has.
    EXPECT_EQ(refreshed.psq_opening, test_engine().position.psq_opening);
    EXPECT_EQ(refreshed.psq_endgame, test_engine().position.psq_endgame);
    option_defaults(test_engine().options);
    settings_apply_weights(test_engine());
}

// The mailbox-indexed copy equals the table read through square_to_64 on every playing square,
// and is 0 elsewhere, after every way the table is rebuilt (weights, wrapping weights, options).
static void expect_cell_table_matches(const char *context) {
    for (int kind = 0; kind < 12; kind++)
        for (int sq = 0; sq < 256; sq++)
            for (int phase = 0; phase < 2; phase++) {
                // square_to_64 is read only for playing squares; the other mailbox cells must hold
                // 0.
                const int want =
                    square_is_playing(sq) ? piece_square_table[kind][square_to_64[sq]][phase] : 0;
                // A failed ASSERT leaves only this helper, so the calling test goes on and context
                // tells which rebuild went wrong.
                ASSERT_EQ(piece_square_cell[kind][sq][phase], want) << context << " " << kind << " " << sq;
            }
}

TEST(PieceSquare, CellTableFollowsEveryRebuild) {
    board_tables_ready();
    const struct {
        // The last row lies far outside the 0 to 1024 that 0 to 400 percent gives: -135 * 300000 /
        // 256 is about -158203, too large for 16 bits. Both tables must still agree there.
        int64_t activity, king_safety, pawn_structure;
    } weights[] = {{256, 256, 256}, {128, 0, 77}, {0, 0, 0}, {1024, 3, 512}, {300000, -5000, 70000}};
    for (const auto &w : weights) {
        piece_square_build(w.activity, w.king_safety, w.pawn_structure);
        expect_cell_table_matches("build");
    }
    option_defaults(test_engine().options);
    ASSERT_TRUE(option_store(test_engine().options, "Piece Square Activity", "35"));
    ASSERT_TRUE(option_store(test_engine().options, "King Safety", "170"));
    settings_apply_weights(test_engine());
    expect_cell_table_matches("options");
    // Moves played and taken back under these weights keep the sums those of a count from scratch.
    test_board t("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q2/PPPBBPPP/R3K2R w KQkq - 0 1");
    // Starting from freshly counted sums means that a later difference can only come from playing
    // or taking back a move.
    t.b.psq_opening = board_psq_opening_sum(&t.b);
    t.b.psq_endgame = board_psq_endgame_sum(&t.b);
    for (move m : legal_moves(&t.b)) {
        undo_info u;
        board_play_move(&t.b, m, &u);
        EXPECT_EQ(t.b.psq_opening, board_psq_opening_sum(&t.b)) << move_text(m);
        EXPECT_EQ(t.b.psq_endgame, board_psq_endgame_sum(&t.b)) << move_text(m);
        // The sums are not compared here, but a faulty take-back would show in the check after the
        // next move, which starts from what this one leaves.
        board_take_back(&t.b, m, &u);
    }
    option_defaults(test_engine().options);
    settings_apply_weights(test_engine());
    piece_square_build(256, 256, 256);
    expect_cell_table_matches("defaults");
}
