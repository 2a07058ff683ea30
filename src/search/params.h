// The search parameters: one typed record, filled before a search from the engine's settings and
// read by every thread of that search.
#pragma once

#include "base/util.h"

// Greatest depth of the static cut-off (its margins are tabled up to it).
constexpr int EVAL_PRUNE_MAX_DEPTH = 6;
// The number of principal variations a search can show.
constexpr int PV_SLOTS = 10;

struct search_params {
    bool hash_pruning = true; // cut off with a table entry slightly too shallow, after a verification
    int hash_pruning_depth = 1;
    int hash_pruning_margin = 100;
    bool null_move = true;
    bool null_fail_high_only = false; // only when the static value is at least beta
    int null_reduction = 3;
    bool razoring = true;
    int razor_depth = 4;
    int razor_margin = 300;
    bool eval_pruning = true;
    int eval_pruning_depth = 5;
    bool history_pruning = true;
    int history_threshold = percent_fixed<int>(70, 16384); // 16384 = 100 %
    bool delta_pruning = true;
    int delta_margin = 50;
    int qs_check_plies = 1; // plies of quiet checks in the quiescence search
    int multi_pv = 1;       // 1 .. PV_SLOTS
    // The endgame tables: probed in the search at nodes of at most tablebase_men men (0: never) and
    // at least tablebase_depth; with tablebase_rule50 a win the 50-move rule spoils is a draw.
    int tablebase_men = 0;
    int tablebase_depth = 1;
    bool tablebase_rule50 = true;
    int shown_pv = 0;        // variations shown, 1 .. multi_pv; 0: all of them
    bool report_wdl = false; // the shown lines carry the win/draw/loss chances of their values

    bool operator==(const search_params &) const = default;
};
