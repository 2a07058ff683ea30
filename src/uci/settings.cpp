// The typed records of the evaluation and the search as the option rows keep them, and the change
// actions of the option rows.
#include "uci/settings.h"

#include <algorithm>

#include "base/output.h"
#include "base/util.h"
#include "base/output.h"
#include "board/piece_square.h"
#include "search/tablebase.h"
#include "search/pool.h"
#include "search/tt.h"
#include "uci/book.h"
#include "uci/position.h"

eval_weights settings_eval_weights(const option_values &options) {
    return options.eval;
}

search_params settings_search_params(const option_values &options) {
    search_params p = options.search;
    p.tablebase_men = std::min(p.tablebase_men, tablebase_largest());
    return p;
}

bool settings_chess960(const option_values &options) {
    return option_bool(options, OPT_UCI_CHESS960);
}

limits_options settings_limits_options(const option_values &options) {
    return options.limits;
}

strength_settings settings_strength(const option_values &options) {
    return options.strength;
}

void settings_apply_weights(engine &e) {
    const option_values &options = e.options;
    piece_square_build(piece_square_weight(option_int(options, OPT_PIECE_SQUARE_ACTIVITY)),
                       piece_square_weight(option_int(options, OPT_KING_SAFETY)),
                       piece_square_weight(option_int(options, OPT_PAWN_STRUCTURE)));
    // The sums the current position keeps follow the table, as they would had it been set now.
    position_refresh_sums(e.position);
    threads_set_eval_weights(e.pool, settings_eval_weights(options));
}

void settings_load_tablebases(const option_values &options) {
    if (!TABLEBASE_BUILT) return;
    // Some controllers send an empty string as "<empty>".
    const char *path = text_equal(option_text(options, OPT_SYZYGY_PATH), "<empty>")
                           ? ""
                           : option_text(options, OPT_SYZYGY_PATH);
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

void settings_apply_change(engine &e, option_action action) {
    const option_values &options = e.options;
    switch (action) {
    case CHANGE_NOTHING:
        break;
    case CHANGE_TABLE_SIZE:
        // A size below the declared minimum keeps the table as it is.
        if (e.command.init_done && option_int(options, OPT_HASH) >= 4)
            tt_allocate_megabytes(e.table, option_int(options, OPT_HASH));
        break;
    case CHANGE_THREADS:
        // The stored value is compared before it is brought into range, so setting 100 twice
        // rebuilds the 64 threads again.
        if (e.command.init_done && option_int(options, OPT_THREADS) != threads_count(e.pool))
            threads_resize(e.pool, option_int(options, OPT_THREADS));
        break;
    case CHANGE_WEIGHTS:
        settings_apply_weights(e);
        break;
    case CHANGE_BOOK:
        // Said once for each setting of a book option; the reopening at the first isready is silent.
        if (!book_reload(e.book, option_bool(options, OPT_OWN_BOOK), option_text(options, OPT_BOOK_FILE)))
            emit_line("info string cannot open book file \"%s\"", option_text(options, OPT_BOOK_FILE));
        break;
    case CHANGE_CLEAR_TT:
        if (e.command.init_done) tt_clear(e.table);
        break;
    case CHANGE_TABLEBASES:
        settings_load_tablebases(options);
        break;
    }
}
