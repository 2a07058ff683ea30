// The judgement of moves, the one definition the annotating tool and the page share: the winning
// chance of a score, the marks (inaccuracy, mistake, blunder) by the drop in the mover's chance, a
// move's accuracy and the centipawn loss, and each side's summary over its judged moves.
#pragma once

#include <cstdint>

// A score's winning chance is 2 / (1 + exp(-REVIEW_CHANCE_SLOPE * cp)) - 1, in -1 .. 1, for the
// side the score belongs to; a mate score is +1 or -1.
constexpr double REVIEW_CHANCE_SLOPE = 0.00368208;
// A move that lowers the mover's winning chance by at least this much earns the mark.
constexpr double REVIEW_INACCURACY_DROP = 0.1;
constexpr double REVIEW_MISTAKE_DROP = 0.2;
constexpr double REVIEW_BLUNDER_DROP = 0.3;
// A move's accuracy: REVIEW_ACCURACY_SCALE * exp(-REVIEW_ACCURACY_DECAY * d) - REVIEW_ACCURACY_OFFSET,
// clamped to 0 .. 100, where d is the drop in win percent (50 + 50 * chance), 0 .. 100.
constexpr double REVIEW_ACCURACY_SCALE = 103.1668;
constexpr double REVIEW_ACCURACY_DECAY = 0.04354;
constexpr double REVIEW_ACCURACY_OFFSET = 3.1669;
// The centipawn loss counts scores beyond this (and mate scores) as this.
constexpr int REVIEW_LOSS_CAP = 1000;

// The marks, in rising order; their numbers in a record are REVIEW_NAG.
enum review_mark { REVIEW_MARK_NONE, REVIEW_MARK_INACCURACY, REVIEW_MARK_MISTAKE, REVIEW_MARK_BLUNDER };
constexpr int REVIEW_MARKS = 4;
// The numeric annotation of each mark ($6 ?!, $2 ?, $4 ??; 0 for none), its glyph and its name.
constexpr int REVIEW_NAG[REVIEW_MARKS] = {0, 6, 2, 4};
constexpr const char *REVIEW_GLYPH[REVIEW_MARKS] = {"", "?!", "?", "??"};
constexpr const char *REVIEW_MARK_NAME[REVIEW_MARKS] = {"", "Inaccuracy", "Mistake", "Blunder"};

// The winning chance of a score (the engine's scale: centipawns, or a mate score).
double review_winning_chance(int value);
// The mark for a drop in the mover's winning chance.
review_mark review_mark_for_drop(double drop);
// A move's accuracy, 0 .. 100, for a drop in the mover's winning chance (0 .. 2).
double review_move_accuracy(double drop);

struct review_judgement {
    double drop; // of the mover's winning chance, 0 .. 2
    review_mark mark;
    double accuracy;    // 0 .. 100
    int centipawn_loss; // 0 .. 2 * REVIEW_LOSS_CAP
};

// A move judged by the score of the position before it (the best move's, for the mover) and the
// score of the position after it (for the mover: the negated score of the reply's side), both at
// the same effort. A move that is the best move loses nothing.
review_judgement review_judge_move(int before, int after, bool best_played);

// A side's judged moves: their count, the marks, the accuracy as the plain mean of the moves'
// accuracies, and the average centipawn loss.
struct review_side_summary {
    int moves = 0;
    int marks[REVIEW_MARKS] = {};
    double accuracy_sum = 0.0;
    int64_t loss_sum = 0;
};

void review_summary_add(review_side_summary &summary, const review_judgement &judgement);
double review_summary_accuracy(const review_side_summary &summary); // 0 with no moves
double review_summary_average_loss(const review_side_summary &summary);
