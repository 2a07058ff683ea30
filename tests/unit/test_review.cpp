// The review: the judgement of moves on a table of scores (winning chances, the marks at their
// edges, mate scores, accuracy), the evaluation text for both colours, the PGN reader keeping a
// record's text, and the annotated game written from a given analysis and read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "book/pgn.h"
#include "review/annotate.h"
#include "review/game.h"
#include "review/judge.h"
#include "search/score.h"

#include "board_setup.h"

namespace {

std::vector<pgn_game> read_kept(const std::string &text) {
    FILE *f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    pgn_reader r;
    pgn_reader_init(&r, f, true);
    std::vector<pgn_game> games;
    pgn_game g;
    while (pgn_read_game(&r, &g)) games.push_back(g);
    std::fclose(f);
    return games;
}

TEST(Review, WinningChanceOfScores) {
    struct chance_case {
        int value;
        double chance;
    };
    // 2 / (1 + exp(-0.00368208 cp)) - 1; mate scores as +1 and -1.
    const chance_case cases[] = {
        {0, 0.0},
        {100, 0.1820518},
        {-100, -0.1820518},
        {300, 0.5022510},
        {SCORE_MATE - 1, 1.0},
        {-SCORE_MATE + 4, -1.0},
        {-SCORE_MATE, -1.0},
    };
    for (const chance_case &c : cases) EXPECT_NEAR(review_winning_chance(c.value), c.chance, 1e-6) << c.value;
}

TEST(Review, MarksAtTheirEdges) {
    struct judge_case {
        int before, after; // for the mover
        bool best_played;
        review_mark mark;
    };
    const judge_case cases[] = {
        {0, -54, false, REVIEW_MARK_NONE}, // drop 0.0991
        {0, -55, false, REVIEW_MARK_INACCURACY},
        {0, -110, false, REVIEW_MARK_INACCURACY}, // 0.1998
        {0, -111, false, REVIEW_MARK_MISTAKE},
        {0, -168, false, REVIEW_MARK_MISTAKE}, // 0.2998
        {0, -169, false, REVIEW_MARK_BLUNDER},
        {54, 0, false, REVIEW_MARK_NONE}, // the same drops from the other side of 0
        {169, 0, false, REVIEW_MARK_BLUNDER},
        {0, 100, false, REVIEW_MARK_NONE},                           // a gain is no loss
        {0, -900, true, REVIEW_MARK_NONE},                           // the best move loses nothing
        {SCORE_MATE - 3, 200, false, REVIEW_MARK_BLUNDER},           // a missed mate in 2 for +2: 1 - 0.35
        {SCORE_MATE - 3, 900, false, REVIEW_MARK_NONE},              // 1 - 0.93
        {SCORE_MATE - 3, SCORE_MATE - 7, false, REVIEW_MARK_NONE},   // a slower mate
        {-100, -SCORE_MATE + 2, false, REVIEW_MARK_BLUNDER},         // walks into a mate in 1
        {-SCORE_MATE + 6, -SCORE_MATE + 2, false, REVIEW_MARK_NONE}, // mated either way
    };
    for (const judge_case &c : cases)
        EXPECT_EQ(review_judge_move(c.before, c.after, c.best_played).mark, c.mark)
            << c.before << " " << c.after;
}

TEST(Review, AccuracyAndCentipawnLoss) {
    EXPECT_NEAR(review_move_accuracy(0.0), 99.9999, 1e-9);
    EXPECT_NEAR(review_move_accuracy(0.2), 63.5826193, 1e-6); // 10 points of win percent
    EXPECT_EQ(review_move_accuracy(2.0), 0.0);                // clamped
    const review_judgement j = review_judge_move(0, -55, false);
    EXPECT_NEAR(j.drop, 0.1009125, 1e-6);
    EXPECT_NEAR(j.accuracy, 79.6523462, 1e-6);
    EXPECT_EQ(j.centipawn_loss, 55);
    // Mate scores and large scores count as 1000 centipawns in the loss.
    EXPECT_EQ(review_judge_move(SCORE_MATE - 3, -SCORE_MATE + 2, false).centipawn_loss, 2000);
    EXPECT_EQ(review_judge_move(3000, 500, false).centipawn_loss, 500);
    EXPECT_EQ(review_judge_move(-200, -900, true).centipawn_loss, 0);

    review_side_summary s;
    review_summary_add(s, review_judge_move(0, 0, true));
    review_summary_add(s, review_judge_move(0, -169, false));
    EXPECT_EQ(s.moves, 2);
    EXPECT_EQ(s.marks[REVIEW_MARK_BLUNDER], 1);
    EXPECT_NEAR(review_summary_accuracy(s), (99.9999 + review_move_accuracy(0.3014700)) / 2, 1e-4);
    EXPECT_EQ(review_summary_average_loss(s), 84.5);
}

TEST(Review, EvaluationTextForWhite) {
    struct text_case {
        int value, side;
        const char *text;
    };
    const text_case cases[] = {
        {35, WHITE, "0.35"},
        {35, BLACK, "-0.35"},
        {-120, BLACK, "1.20"},
        {0, BLACK, "0.00"},
        {SCORE_MATE - 5, BLACK, "#-3"},
        {SCORE_MATE - 1, WHITE, "#1"},
        {-SCORE_MATE + 2, WHITE, "#-1"},
    };
    for (const text_case &c : cases) EXPECT_EQ(review_eval_text(c.value, c.side), c.text) << c.value;
}

TEST(Review, ReaderKeepsTagsAndNotes) {
    const std::vector<pgn_game> games = read_kept("[Event \"a \\\"b\\\"\"]\n[Site \"x\"]\n"
                                                  "{before} 1. e4 $1 {good} ; rest of line\n"
                                                  "e5 (1... c5 {sharp} (1... e6) 2. Nf3) 2. Nf3 ! 1-0\n");
    ASSERT_EQ(games.size(), 1u);
    const pgn_game &g = games[0];
    ASSERT_EQ(g.tags.size(), 2u);
    EXPECT_EQ(g.tags[0].name, "Event");
    EXPECT_EQ(g.tags[0].value, "a \"b\"");
    ASSERT_EQ(g.notes.size(), 4u);
    EXPECT_EQ(g.notes[0], "{before}");
    EXPECT_EQ(g.notes[1], "$1 {good} { rest of line}");
    EXPECT_EQ(g.notes[2], "(1... c5 {sharp} (1... e6) 2. Nf3)");
    EXPECT_EQ(g.notes[3], "!");
    EXPECT_EQ(g.moves.size(), 3u);
}

// 1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7#, with an analysis given: 2. Qh5 an inaccuracy (Nf3 was
// best), 3...Nf6 a blunder (g6 was best, with its line), the rest best moves.
TEST(Review, AnnotatedGameWrittenAndReadBack) {
    board_tables_ready();
    const std::string record =
        "[Event \"T\"]\n[Annotator \"Someone\"]\n\n{start} 1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 "
        "$2 {hm} (3... g6) 4. Qxf7# 1-0\n";
    const std::vector<pgn_game> games = read_kept(record);
    ASSERT_EQ(games.size(), 1u);
    review_game g;
    std::string error;
    ASSERT_TRUE(review_game_read(games[0], &g, &error)) << error;
    ASSERT_EQ(g.moves.size(), 7u);

    test_board b;
    auto m = [&b](const char *text) { return move_read_text(text, &b.b); };
    struct given {
        int value;
        const char *best;
        std::vector<const char *> line;
    };
    const given analysis[] = {
        {30, "e2e4", {}},
        {-30, "e7e5", {}},
        {40, "g1f3", {"g1f3", "b8c6"}},
        {20, "b8c6", {}},
        {-10, "f1c4", {}},
        {30, "g7g6", {"g7g6", "h5f3", "g8f6"}},
        {SCORE_MATE - 1, "h5f7", {}},
    };
    std::vector<review_position> positions(8);
    for (size_t p = 0; p < 7; p++) {
        positions[p].analysed = true;
        positions[p].legal_moves = 20;
        positions[p].value = analysis[p].value;
        positions[p].best = m(analysis[p].best);
        for (const char *move_text : analysis[p].line) positions[p].line.push_back(m(move_text));
    }
    positions[7] = {true, 0, true, false, -SCORE_MATE, MOVE_NONE, {}};

    const review_result result = review_judge_game(g, positions, review_choice{});
    EXPECT_EQ(result.sides[WHITE].moves, 4);
    EXPECT_EQ(result.sides[WHITE].marks[REVIEW_MARK_INACCURACY], 1);
    EXPECT_EQ(result.sides[BLACK].moves, 3);
    EXPECT_EQ(result.sides[BLACK].marks[REVIEW_MARK_BLUNDER], 1);
    EXPECT_EQ(result.moves[6].white_chance, 1.0);

    const std::string text = review_write_pgn(g, result, "Vexa test");
    std::string flat = text; // the movetext's line breaks as blanks
    for (char &c : flat)
        if (c == '\n') c = ' ';
    EXPECT_EQ(text.rfind("[Event \"T\"]\n[Annotator \"Vexa test\"]\n\n{White: accuracy ", 0), 0u) << text;
    EXPECT_NE(flat.find("1 inaccuracy, 0 mistakes, 0 blunders"), std::string::npos) << text;
    EXPECT_NE(flat.find("} {start} 1. e4 {[%eval 0.30]} 1... e5 {[%eval 0.40]} 2. Qh5 $6 {[%eval -0.20] "
                        "Inaccuracy. Nf3 was best.} 2... Nc6"),
              std::string::npos)
        << text;
    EXPECT_NE(
        flat.find("3... Nf6 $4 {[%eval #1] Blunder. g6 was best.} $2 {hm} (3... g6) (3... g6 4. Qf3 Nf6) "
                  "4. Qxf7# 1-0"),
        std::string::npos)
        << text;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 79u);

    // A book move and the only legal move are evaluated but not judged; neither are the moves of
    // the side not chosen, or those before the move chosen.
    std::vector<review_position> unjudged = positions;
    unjudged[2].book = true;     // 2. Qh5
    unjudged[5].legal_moves = 1; // 3...Nf6
    const review_result forced = review_judge_game(g, unjudged, review_choice{});
    EXPECT_FALSE(forced.moves[2].judged);
    EXPECT_FALSE(forced.moves[5].judged);
    EXPECT_TRUE(forced.moves[5].evaluated);
    EXPECT_EQ(forced.sides[WHITE].moves + forced.sides[BLACK].moves, 5);
    EXPECT_EQ(forced.sides[BLACK].marks[REVIEW_MARK_BLUNDER], 0);
    const review_result white_from_3 = review_judge_game(g, positions, review_choice{WHITE, 3});
    EXPECT_EQ(white_from_3.sides[WHITE].moves, 2); // 3. Bc4 and 4. Qxf7#
    EXPECT_EQ(white_from_3.sides[BLACK].moves, 0);
    EXPECT_FALSE(white_from_3.moves[3].evaluated); // 2...Nc6, before the third move

    // Read back: the same main line, the record's own notes still there.
    const std::vector<pgn_game> again = read_kept(text);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].moves, games[0].moves);
    EXPECT_EQ(again[0].error, "");
    EXPECT_NE(again[0].notes[0].find("{start}"), std::string::npos);
    EXPECT_NE(again[0].notes[6].find("$2 {hm} (3... g6)"), std::string::npos);
}

TEST(Review, GamesRefused) {
    board_tables_ready();
    struct refusal_case {
        const char *record;
        const char *error; // its start
    };
    const refusal_case cases[] = {
        {"1. e4 e5 2. Ke3 *", "illegal move \"2.Ke3\""},
        {"1. e4 e5 2. Nf3 Nc6 3. Nc3 Nf6 4. Nd5 Nxd5 5. exd5 Nd4 6. Nxd4 exd4 7. d3 d6 8. Nb5 *",
         "illegal move \"8.Nb5\""},
        {"1. Nf3 e5 2. d3 d5 3. Nd2 *", "ambiguous move \"3.Nd2\""},
        {"1. e4 zz5 *", "unknown move \"1...zz5\""},
        {"[Variant \"Chess960\"]\n1. e4 *", "the variant \"Chess960\""},
        {"[SetUp \"1\"]\n[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n*", "bad FEN"},
        {"1. e4 (1. d4 *", "unclosed variation"},
    };
    for (const refusal_case &c : cases) {
        const std::vector<pgn_game> games = read_kept(c.record);
        ASSERT_EQ(games.size(), 1u) << c.record;
        review_game g;
        std::string error;
        EXPECT_FALSE(review_game_read(games[0], &g, &error)) << c.record;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

} // namespace
