// The engine's settings as the lower layers take them: the option text turned into typed records
// (the evaluation weights, the search parameters, the limits options, the strength level), and
// the change actions that apply a changed setting.
#pragma once

#include "eval/weights.h"
#include "search/limits.h"
#include "search/params.h"
#include "search/strength.h"
#include "uci/engine.h"
#include "uci/option.h"

eval_weights settings_eval_weights(const option_values &options);
search_params settings_search_params(const option_values &options);
limits_options settings_limits_options(const option_values &options);
// Whether positions, castling and move text follow chess960's rules (and the book is left alone).
bool settings_chess960(const option_values &options);
strength_settings settings_strength(const option_values &options);

// The evaluation weights and the piece-square table, from the current options; the threads'
// caches of entries made with other weights are emptied.
void settings_apply_weights(engine &e);
// Loads the endgame tables of "SyzygyPath" and says in an info string what was found.
void settings_load_tablebases(const option_values &options);
// Runs a change action after an option of that kind was stored.
void settings_apply_change(engine &e, option_action action);
