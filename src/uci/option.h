// The option table: every setting of the engine, its UCI declaration, its current value as text,
// and what changes when it is set. Rows are reached by identifier; only the setoption command
// looks a row up by name.
#pragma once

struct engine;

// The rows, in the order the engine lists them.
enum option_id : int {
    OPT_HASH,
    OPT_SEARCH_TIME,
    OPT_SEARCH_DEPTH,
    OPT_PONDER,
    OPT_OWN_BOOK,
    OPT_BOOK_FILE,
    OPT_MULTI_PV,
    OPT_HASH_PRUNING,
    OPT_HASH_PRUNING_DEPTH,
    OPT_HASH_PRUNING_MARGIN,
    OPT_NULL_MOVE_PRUNING,
    OPT_NULL_MOVE_REDUCTION,
    OPT_RAZORING,
    OPT_RAZORING_DEPTH,
    OPT_RAZORING_MARGIN,
    OPT_EVAL_PRUNING,
    OPT_EVAL_PRUNING_DEPTH,
    OPT_HISTORY_PRUNING,
    OPT_HISTORY_THRESHOLD,
    OPT_DELTA_PRUNING,
    OPT_DELTA_MARGIN,
    OPT_QS_CHECK_PLIES,
    OPT_MATERIAL,
    OPT_PIECE_ACTIVITY,
    OPT_PIECE_SQUARE_ACTIVITY,
    OPT_KING_SAFETY,
    OPT_PAWN_STRUCTURE,
    OPT_PASSED_PAWNS,
    OPT_LAZY_EVAL,
    OPT_LAZY_EVAL_MARGIN,
    OPT_LAZY_EVAL_MOBILITY_MARGIN,
    OPT_EXCHANGE_BONUS,
    OPT_KING_PAWN_ENDGAME_BONUS,
    OPT_ROOK_PAWN_ENDGAME_PENALTY,
    OPT_THREADS,
    // Beyond the common set, after it.
    OPT_MOVE_OVERHEAD,
    OPT_CLEAR_HASH,
    OPT_UCI_CHESS960,
    OPT_LIMIT_STRENGTH,
    OPT_ELO,
    OPT_STRENGTH_SEED,
    // The endgame tables: listed only by the programs built with them.
    OPT_SYZYGY_PATH,
    OPT_SYZYGY_PROBE_DEPTH,
    OPT_SYZYGY_50_MOVE_RULE,
    OPT_SYZYGY_PROBE_LIMIT,
    OPTION_COUNT
};

// What setting a row changes besides its stored value. Rows without an action are read at the
// start of every search.
enum option_action : int {
    CHANGE_NOTHING,
    CHANGE_TABLE_SIZE, // rebuild the transposition table (once the engine is initialised)
    CHANGE_THREADS,    // rebuild the search threads (once the engine is initialised)
    CHANGE_WEIGHTS,    // recompute the evaluation weights and the piece-square table
    CHANGE_BOOK,       // reopen the opening book
    CHANGE_CLEAR_TT,   // empty the transposition table (once the engine is initialised)
    CHANGE_TABLEBASES, // reload the endgame tables
};

struct option_row {
    option_id id;
    const char *name;         // as shown to the GUI and matched by setoption
    bool listed;              // printed in answer to uci
    const char *default_text; // default value
    const char *type_name;    // "spin", "check", "combo", "string" or "button"
    const char *extra_text;   // bounds for spins, var list for the combo, "" otherwise
    option_action action;
    bool tunable = false; // a strength parameter of the evaluation or the search: tuned by SPSA
};

// Indexed by option_id. The current values are kept apart, as owned copies of their text.
extern const option_row option_rows[OPTION_COUNT];

// Stores every row's default as its value (no change action runs).
void option_defaults();
// Sends the option lines for uci, with the current values.
void option_print_all();
// The row of that name, or of that other name it is known by ("Threads"), ASCII case ignored, or
// nullptr.
const option_row *option_find(const char *name);
// Replaces the named row's value with a copy of text (a button keeps its empty value); the row, or
// nullptr (and no change) for an unknown name. No change action runs.
const option_row *option_store(const char *name, const char *text);
// option_store, then the row's change action: what the setoption command does.
bool option_set(engine &e, const char *name, const char *text);

// Readers of the current values (before option_defaults every value is empty).
const char *option_text(option_id id); // valid until the option is next stored
bool option_bool(option_id id);        // "true", "yes" (any case) or "1"
int option_int(option_id id);          // the text-to-integer rule, saturating

// The setoption command (writable line). Without a value part it only presses a button; an unknown
// name is reported in an info string.
void handle_setoption(engine &e, char *line);
