// The judgement of moves: winning chances, marks, accuracy, centipawn loss and the side summaries.
#include "review/judge.h"

#include <algorithm>
#include <cmath>

#include "search/score.h"

double review_winning_chance(int value) {
    if (score_is_mate(value)) return value > 0 ? 1.0 : -1.0;
    return 2.0 / (1.0 + std::exp(-REVIEW_CHANCE_SLOPE * value)) - 1.0;
}

review_mark review_mark_for_drop(double drop) {
    if (drop >= REVIEW_BLUNDER_DROP) return REVIEW_MARK_BLUNDER;
    if (drop >= REVIEW_MISTAKE_DROP) return REVIEW_MARK_MISTAKE;
    if (drop >= REVIEW_INACCURACY_DROP) return REVIEW_MARK_INACCURACY;
    return REVIEW_MARK_NONE;
}

double review_move_accuracy(double drop) {
    const double d = std::clamp(drop * 50.0, 0.0, 100.0); // in win percent
    const double accuracy =
        REVIEW_ACCURACY_SCALE * std::exp(-REVIEW_ACCURACY_DECAY * d) - REVIEW_ACCURACY_OFFSET;
    return std::clamp(accuracy, 0.0, 100.0);
}

namespace {

int capped_centipawns(int value) {
    if (score_is_mate(value)) return value > 0 ? REVIEW_LOSS_CAP : -REVIEW_LOSS_CAP;
    return std::clamp(value, -REVIEW_LOSS_CAP, REVIEW_LOSS_CAP);
}

} // namespace

review_judgement review_judge_move(int before, int after, bool best_played) {
    review_judgement j{};
    if (!best_played) {
        // A search of the position after the move may find more than the search before it did:
        // no gain is counted, only losses.
        j.drop = std::max(0.0, review_winning_chance(before) - review_winning_chance(after));
        j.centipawn_loss = std::max(0, capped_centipawns(before) - capped_centipawns(after));
    }
    j.mark = review_mark_for_drop(j.drop);
    j.accuracy = review_move_accuracy(j.drop);
    return j;
}

void review_summary_add(review_side_summary &summary, const review_judgement &judgement) {
    summary.moves++;
    summary.marks[judgement.mark]++;
    summary.accuracy_sum += judgement.accuracy;
    summary.loss_sum += judgement.centipawn_loss;
}

double review_summary_accuracy(const review_side_summary &summary) {
    return summary.moves > 0 ? summary.accuracy_sum / summary.moves : 0.0;
}

double review_summary_average_loss(const review_side_summary &summary) {
    return summary.moves > 0 ? static_cast<double>(summary.loss_sum) / summary.moves : 0.0;
}
