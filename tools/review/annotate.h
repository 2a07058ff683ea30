// The annotated game: what the analysis of each position says about each move (its evaluation,
// its judgement, the better move and its line), each side's summary, and the game written back
// as PGN with them: "[%eval ...]" after every move, the marks as numeric annotations, the best line
// as a variation after a mistake or a blunder, the summary as the first comment and an Annotator
// tag, with the record's own tags, comments and variations kept.
#pragma once

#include <string>
#include <vector>

#include "board/move.h"
#include "review/game.h"
#include "review/judge.h"

// The analysis of one position of the game (positions[p]: before move p; the last one after the
// last move).
struct review_position {
    bool analysed = false;
    int legal_moves = 0;
    bool in_check = false;
    bool book = false;      // the game's move from here is one of the opening book's
    int value = 0;          // for the side to move (the engine's scale)
    move best = MOVE_NONE;  // none when the position has no legal move
    std::vector<move> line; // the best line, from the best move
};

// Which moves are judged: those of `side` (WHITE, BLACK, or REVIEW_BOTH_SIDES) from full move
// `from_move` on. Only the positions from that move on are analysed.
constexpr int REVIEW_BOTH_SIDES = -1;
struct review_choice {
    int side = REVIEW_BOTH_SIDES;
    int from_move = 1;
};

// The first position to analyse for the choice (the game's move count when none is).
size_t review_first_position(const review_game &g, const review_choice &choice);

struct review_move_note {
    bool evaluated = false;    // the position after the move was analysed
    bool game_over = false;    // it has no legal move (no evaluation is written then)
    std::string eval;          // "0.35" (pawns) or "#-3", for White
    double white_chance = 0.0; // White's winning chance after the move, -1 .. 1
    bool judged = false;       // not a book move, not the only legal move, of the side and range chosen
    review_judgement judgement{};
    std::vector<std::string> line;             // the best line in algebraic notation (judged moves)
    std::vector<std::string> line_coordinates; // the same in the engine's notation
};

struct review_result {
    std::vector<review_move_note> moves; // one per move of the game
    review_side_summary sides[2];        // WHITE, BLACK
};

// Judges the game's moves by the analysis of its positions (one more than its moves).
review_result review_judge_game(const review_game &g, const std::vector<review_position> &positions,
                                const review_choice &choice);

// The evaluation text of a score for the side to move `side`, for White: "0.35", "-1.20", "#3", "#-2".
std::string review_eval_text(int value, int side);
// "White: accuracy 87.3%, 1 inaccuracy, 0 mistakes, 1 blunder, average centipawn loss 34."
std::string review_summary_text(const review_result &result);

// The game as annotated PGN (its tag pairs, a blank line, the movetext in lines of at most 79
// characters where the words allow, a blank line). `annotator` is the Annotator tag's value.
std::string review_write_pgn(const review_game &g, const review_result &result, const std::string &annotator);
