// The win/draw/loss model and its fitted constants.
#include "search/wdl.h"

#include <algorithm>
#include <cmath>

#include "search/score.h"

namespace {

// Fitted by scripts/wdl-fit.py on the counts in scripts/data/wdl-counts.csv (see the README): the
// draw margin a and the spread b, in centipawns, as c0 + c1 t + c2 t^2 of the material's
// t = (clamp(m, 8, 78) - 40) / 40.
constexpr double WDL_MARGIN[3] = {93.428, -87.636, 70.181};
constexpr double WDL_SPREAD[3] = {68.596, 12.834, 16.608};
constexpr int WDL_MATERIAL_LOW = 8;
constexpr int WDL_MATERIAL_HIGH = 78;
// Beyond this the chances no longer move (and the exponential stays finite).
constexpr int WDL_SCORE_LIMIT = 2000;

constexpr int WDL_PIECE_VALUE[5] = {1, 3, 3, 5, 9}; // pawn, knight, bishop, rook, queen

double wdl_polynomial(const double (&c)[3], double t) {
    return c[0] + t * (c[1] + t * c[2]);
}

double wdl_logistic(double z) {
    return 1.0 / (1.0 + std::exp(-z));
}

} // namespace

int wdl_material(const board &b) {
    int total = 0;
    for (int kind = 0; kind < 5; kind++)
        total += WDL_PIECE_VALUE[kind] * (b.kind_count[2 * kind] + b.kind_count[2 * kind + 1]);
    return total;
}

wdl_permille wdl_from_score(int score, int material) {
    if (score_is_mate(score)) return score > 0 ? wdl_permille{1000, 0, 0} : wdl_permille{0, 0, 1000};
    const double t = (std::clamp(material, WDL_MATERIAL_LOW, WDL_MATERIAL_HIGH) - 40) / 40.0;
    // A margin of 0 or more keeps win + loss within 1, so the draw is never negative.
    const double a = std::max(0.0, wdl_polynomial(WDL_MARGIN, t));
    const double b = std::max(1.0, wdl_polynomial(WDL_SPREAD, t));
    const double x = std::clamp(score, -WDL_SCORE_LIMIT, WDL_SCORE_LIMIT);
    const int win = static_cast<int>(std::lround(1000.0 * wdl_logistic((x - a) / b)));
    // Both rounded up could pass 1000 by one: the loss gives way, which keeps it falling.
    const int loss = std::min(static_cast<int>(std::lround(1000.0 * wdl_logistic((-x - a) / b))), 1000 - win);
    return {win, 1000 - win - loss, loss};
}
