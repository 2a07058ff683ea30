// The limited strength of a sparring partner: the level's search budget and variation count,
// and the choice of the move played among the best few root moves by a noise that grows as the
// level falls.
#pragma once

#include <cstdint>

#include "search/thread.h"

// The levels on the scale of the calibration; at the top the search is the unlimited one.
constexpr int STRENGTH_ELO_MIN = 1000;
constexpr int STRENGTH_ELO_MAX = 2150;

// What the settings give the strength logic.
struct strength_settings {
    bool limit = false; // play at elo rather than at full strength
    int elo = STRENGTH_ELO_MIN;
    uint64_t seed = 0; // above 0: the choices depend on it and the position alone
};

// How one search at a level runs and chooses.
struct strength_plan {
    bool active = false;     // false: the search and its move are the unlimited ones
    int64_t node_budget = 0; // above 0: the most nodes the search may use
    int variations = 1;      // root variations searched to choose among
    int noise_cp = 0;        // spread of the noise added to each variation's score
    int max_loss_cp = 0;     // a variation scored lower than the best by more is never chosen
};

strength_plan strength_plan_for(const strength_settings &settings);

// The salt of one choice: the seed when one is set, else the next value of the sequence *fresh_state
// keeps (begun from the clock when it is 0).
uint64_t strength_salt(const strength_settings &settings, uint64_t *fresh_state);

// The index among lines[0 .. count - 1] (lines[0] the best) of the variation to play: the best
// line when a mate is found for the side to move, else the best of the candidates after noise.
// Lines of a shallower search than the first by more than one iteration are not candidates.
int strength_choose(const best_line *lines, int count, const strength_plan &plan, uint64_t position_key,
                    uint64_t salt);
