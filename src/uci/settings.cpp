// Option text turned into the typed records of the evaluation and the search, and the change
// actions of the option rows.
#include "uci/settings.h"

#include <algorithm>

#include "base/output.h"
#include "base/util.h"
#include "base/output.h"
#include "board/piece_square.h"
#include "search/tablebase.h"
#include "search/pool.h"
#include "search/thread.h"
#include "search/tt.h"
#include "uci/book.h"
#include "uci/command.h"
#include "uci/position.h"

namespace {

// Values are stored unchecked; the search uses them within the ranges it declares, so that no
// depth or margin can index past a table or reverse a test.
int option_in_range(option_id id, int low, int high) {
    return std::clamp(option_int(id), low, high);
}

} // namespace

eval_weights settings_eval_weights() {
    eval_weights w;
    w.material = eval_percent_weight(option_int(OPT_MATERIAL));
    w.piece_activity = eval_percent_weight(option_int(OPT_PIECE_ACTIVITY));
    w.king_safety = eval_percent_weight(option_int(OPT_KING_SAFETY));
    w.pawn_structure = eval_percent_weight(option_int(OPT_PAWN_STRUCTURE));
    w.passed_pawns = eval_percent_weight(option_int(OPT_PASSED_PAWNS));
    w.lazy_eval = option_bool(OPT_LAZY_EVAL);
    w.lazy_margin = option_int(OPT_LAZY_EVAL_MARGIN);
    w.lazy_mobility_margin = option_int(OPT_LAZY_EVAL_MOBILITY_MARGIN);
    w.exchange_bonus = option_int(OPT_EXCHANGE_BONUS);
    w.rook_pawn_endgame_penalty = option_int(OPT_ROOK_PAWN_ENDGAME_PENALTY);
    return w;
}

search_params settings_search_params() {
    search_params p;
    p.hash_pruning = option_bool(OPT_HASH_PRUNING);
    p.hash_pruning_depth = option_in_range(OPT_HASH_PRUNING_DEPTH, 0, 6);
    p.hash_pruning_margin = option_in_range(OPT_HASH_PRUNING_MARGIN, 0, 1000);
    const char *null_mode = option_text(OPT_NULL_MOVE_PRUNING);
    const bool never = text_equal_nocase(null_mode, "Never");
    p.null_move = !never;
    p.null_fail_high_only = !never && !text_equal_nocase(null_mode, "Always");
    p.null_reduction = option_in_range(OPT_NULL_MOVE_REDUCTION, 1, 4);
    p.razoring = option_bool(OPT_RAZORING);
    p.razor_depth = option_in_range(OPT_RAZORING_DEPTH, 0, 6);
    p.razor_margin = option_in_range(OPT_RAZORING_MARGIN, 0, 1000);
    p.eval_pruning = option_bool(OPT_EVAL_PRUNING);
    p.eval_pruning_depth = option_in_range(OPT_EVAL_PRUNING_DEPTH, 0, EVAL_PRUNE_MAX_DEPTH);
    p.history_pruning = option_bool(OPT_HISTORY_PRUNING);
    p.history_threshold = percent_fixed<int>(option_in_range(OPT_HISTORY_THRESHOLD, 0, 100), 16384);
    p.delta_pruning = option_bool(OPT_DELTA_PRUNING);
    p.delta_margin = option_in_range(OPT_DELTA_MARGIN, 0, 500);
    p.qs_check_plies = option_in_range(OPT_QS_CHECK_PLIES, 0, 2);
    p.multi_pv = option_in_range(OPT_MULTI_PV, 1, PV_SLOTS);
    p.tablebase_men = std::min(option_in_range(OPT_SYZYGY_PROBE_LIMIT, 0, 7), tablebase_largest());
    p.tablebase_depth = option_in_range(OPT_SYZYGY_PROBE_DEPTH, 1, 100);
    p.tablebase_rule50 = option_bool(OPT_SYZYGY_50_MOVE_RULE);
    return p;
}

bool settings_chess960() {
    return option_bool(OPT_UCI_CHESS960);
}

limits_options settings_limits_options() {
    return limits_options{option_int(OPT_SEARCH_DEPTH), option_int(OPT_SEARCH_TIME), option_bool(OPT_PONDER),
                          option_in_range(OPT_MOVE_OVERHEAD, 0, 5000) / 1000.0};
}

strength_settings settings_strength() {
    strength_settings s;
    s.limit = option_bool(OPT_LIMIT_STRENGTH);
    s.elo = option_in_range(OPT_ELO, STRENGTH_ELO_MIN, STRENGTH_ELO_MAX);
    s.seed = static_cast<uint64_t>(option_in_range(OPT_STRENGTH_SEED, 0, 2147483647));
    return s;
}

void settings_apply_weights() {
    eval_set_weights(settings_eval_weights());
    piece_square_build(piece_square_weight(option_int(OPT_PIECE_SQUARE_ACTIVITY)),
                       piece_square_weight(option_int(OPT_KING_SAFETY)),
                       piece_square_weight(option_int(OPT_PAWN_STRUCTURE)));
    // The sums the current position keeps follow the table, as they would had it been set now.
    position_refresh_sums();
    threads_clear_eval_caches();
}

void settings_load_tablebases() {
    if (!TABLEBASE_BUILT) return;
    // Some controllers send an empty string as "<empty>".
    const char *path =
        text_equal(option_text(OPT_SYZYGY_PATH), "<empty>") ? "" : option_text(OPT_SYZYGY_PATH);
    const tablebase_census found = tablebase_load(path);
    for (const tablebase_refusal &refusal : found.refused)
        emit_line("info string endgame table %s refused: %s", refusal.file.c_str(), refusal.reason.c_str());
    if (path[0] == '\0')
        emit_line("info string no endgame tables: SyzygyPath is empty");
    else if (found.largest == 0)
        emit_line("info string no endgame tables found in %s", path);
    else
        emit_line("info string endgame tables: %d WDL and %d DTZ tables found, up to %d men",
                  found.wdl_tables, found.dtz_tables, found.largest);
}

void settings_apply_change(option_action action) {
    switch (action) {
    case CHANGE_NOTHING:
        break;
    case CHANGE_TABLE_SIZE:
        // A size below the declared minimum keeps the table as it is.
        if (command_state.init_done && option_int(OPT_HASH) >= 4) tt_allocate_megabytes(option_int(OPT_HASH));
        break;
    case CHANGE_THREADS:
        // The stored value is compared before it is brought into range, so setting 100 twice
        // rebuilds the 64 threads again.
        if (command_state.init_done && option_int(OPT_THREADS) != threads_count())
            threads_resize(option_int(OPT_THREADS));
        break;
    case CHANGE_WEIGHTS:
        settings_apply_weights();
        break;
    case CHANGE_BOOK:
        // Said once for each setting of a book option; the reopening at the first isready is silent.
        if (!book_reload()) emit_line("info string cannot open book file \"%s\"", option_text(OPT_BOOK_FILE));
        break;
    case CHANGE_CLEAR_TT:
        if (command_state.init_done) tt_clear();
        break;
    case CHANGE_TABLEBASES:
        settings_load_tablebases();
        break;
    }
}
