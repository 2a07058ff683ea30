// The level's plan (node budget, variations, noise) and the noisy choice of the move played.
#include "search/strength.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>

#include "board/move.h"
#include "search/score.h"

namespace {

// The node budget at some levels (set by matches against the calibration's opponent), taken
// between them in proportion to the logarithm; the top is unlimited.
struct budget_anchor {
    int elo;
    double nodes;
};
constexpr budget_anchor BUDGET_ANCHORS[] = {
    {1000, 500.0}, {1400, 4000.0}, {1700, 30000.0}, {2000, 80000.0}, {STRENGTH_ELO_MAX, 700000.0},
};
// Noise in centipawns per level point below NOISE_ZERO_ELO.
constexpr int NOISE_ZERO_ELO = 1750;
constexpr double NOISE_PER_ELO = 0.27;

double strength_budget(int elo) {
    const int last = static_cast<int>(std::size(BUDGET_ANCHORS)) - 1;
    for (int i = 0; i < last; i++) {
        const budget_anchor &low = BUDGET_ANCHORS[i], &high = BUDGET_ANCHORS[i + 1];
        if (elo <= high.elo) {
            const double f = static_cast<double>(elo - low.elo) / (high.elo - low.elo);
            return low.nodes * std::pow(high.nodes / low.nodes, f);
        }
    }
    return BUDGET_ANCHORS[last].nodes;
}

uint64_t strength_mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// A roughly normal value of spread 1 (the sum of four uniforms, centred and scaled).
double strength_normal(uint64_t bits) {
    double sum = 0.0;
    for (int i = 0; i < 4; i++) sum += static_cast<double>((bits >> (16 * i)) & 0xffff) / 65535.0;
    return (sum - 2.0) * std::sqrt(3.0);
}

} // namespace

strength_plan strength_plan_for(const strength_settings &settings) {
    strength_plan plan;
    if (!settings.limit) return plan;
    const int elo = std::clamp(settings.elo, STRENGTH_ELO_MIN, STRENGTH_ELO_MAX);
    if (elo >= STRENGTH_ELO_MAX) return plan;
    plan.active = true;
    const double budget = strength_budget(elo);
    plan.node_budget = std::max<int64_t>(200, static_cast<int64_t>(budget));
    plan.noise_cp = static_cast<int>(std::max(0.0, (NOISE_ZERO_ELO - elo) * NOISE_PER_ELO));
    // Without noise the best move is played: one variation suffices.
    plan.variations = plan.noise_cp > 0 ? 4 : 1;
    plan.max_loss_cp = std::min(350, 3 * plan.noise_cp);
    return plan;
}

uint64_t strength_salt(const strength_settings &settings, uint64_t *fresh_state) {
    if (settings.seed != 0) return settings.seed;
    if (*fresh_state == 0)
        *fresh_state = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) | 1;
    *fresh_state = strength_mix(*fresh_state);
    return *fresh_state;
}

int strength_choose(const best_line *lines, int count, const strength_plan &plan, uint64_t position_key,
                    uint64_t salt) {
    if (!plan.active || count <= 1) return 0;
    const best_line &first = lines[0];
    if (score_is_mate(first.value) && first.value > 0) return 0;
    int chosen = 0;
    double chosen_score = 0.0;
    for (int k = 0; k < count; k++) {
        const best_line &line = lines[k];
        if (!move_valid(line.move) || line.depth < first.depth - 1) continue;
        if (line.value < first.value - plan.max_loss_cp) continue;
        const uint64_t bits = strength_mix(salt ^ strength_mix(position_key ^ strength_mix(line.move)));
        const double score = line.value + plan.noise_cp * strength_normal(bits);
        if (k == 0 || score > chosen_score) {
            chosen = k;
            chosen_score = score;
        }
    }
    return chosen;
}
