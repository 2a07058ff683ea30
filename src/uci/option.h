// The option table: every setting of the engine declared once (its UCI declaration, its range,
// what reads it and what changes when it is set), and the store of the current values: each as
// set, as text, and parsed into the typed records the lower layers take. Rows are reached by
// identifier; only the setoption command looks a row up by name.
#pragma once

#include "eval/weights.h"
#include "search/limits.h"
#include "search/params.h"
#include "search/strength.h"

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
    OPT_THREADS_SHORT, // "Threads": the value of "Number of Threads" under the name clients send
    OPT_MOVE_OVERHEAD,
    OPT_CLEAR_HASH,
    OPT_UCI_CHESS960,
    OPT_LIMIT_STRENGTH,
    OPT_ELO,
    OPT_SHOW_WDL,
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

// The UCI types of option.
enum option_kind : int { OPTION_SPIN, OPTION_CHECK, OPTION_COMBO, OPTION_STRING, OPTION_BUTTON };

// One row's current value, parsed once, when it is set.
struct option_value {
    char *text = nullptr; // exactly as set; nullptr (read as "") before option_defaults
    int integer = 0;      // the text-to-integer rule, saturating
    int ranged = 0;       // integer brought into [min, max] on the rows that clamp, else integer
    bool flag = false;    // the check rule: "true", "yes" (any case) or "1"
};

// Everything the options hold: every row's value, and the typed records that the rows' setters
// keep up to date.
struct option_values {
    option_value rows[OPTION_COUNT];
    eval_weights eval{};
    search_params search{}; // tablebase_men not yet limited to the tables loaded
    limits_options limits{};
    strength_settings strength{};
};

// Writes a row's new value into the typed records.
using option_setter = void (*)(option_values &values, const option_value &value);

// A row as the table declares it.
struct option_declaration {
    option_id id;
    const char *name;   // as shown to the GUI and matched by setoption
    bool listed = true; // printed in answer to uci
    option_kind kind;
    const char *default_text;
    int min = 0; // a spin's declared range
    int max = 0;
    const char *vars = ""; // the combo's var list
    // Readers take the value brought into [min, max], so that no depth or margin can index past a
    // table or reverse a test; the other spins take the integer as set.
    bool clamp = false;
    option_action action = CHANGE_NOTHING;
    bool tunable = false;        // a strength parameter of the evaluation or the search: tuned by SPSA
    option_setter set = nullptr; // nullptr: read through option_int, option_bool or option_text
    // Another row whose value this one shows and sets under its own name (declared alike), or
    // OPTION_COUNT for a value of its own.
    option_id value_of = OPTION_COUNT;
};

// Room for a spin's "min A max B" (any two ints) and the combo's var list.
constexpr int OPTION_EXTRA_SIZE = 48;

// A declared row with the texts of its listing derived from the declaration.
struct option_row : option_declaration {
    const char *type_name;              // "spin", "check", "combo", "string" or "button"
    char extra_text[OPTION_EXTRA_SIZE]; // "min A max B" for a spin, the var list for the combo, else ""

    // Defined with the table, the only place rows are made.
    constexpr option_row(const option_declaration &declared);
};

// Indexed by option_id.
extern const option_row option_rows[OPTION_COUNT];

// Tuning names: testers that split their option fields on blanks (OpenBench) cannot set a name that
// has one. Built with VEXA_TUNING_NAMES (a CMake option), the engine lists every tunable row whose
// name has a blank a second time, after all the others, under its tuning name (each blank an
// underscore: "King_Safety"), and takes that name as the row's; without it the listing is as ever.
#ifndef VEXA_TUNING_NAMES
#define VEXA_TUNING_NAMES 0
#endif
constexpr bool OPTION_TUNING_NAMES = VEXA_TUNING_NAMES != 0;
// Room for any row's name.
constexpr int OPTION_NAME_SIZE = 64;
// True for a tunable row whose name has a blank: the rows with a tuning name.
bool option_has_tuning_name(const option_row &row);
// The row's name with every blank replaced by an underscore.
void option_tuning_name(const option_row &row, char (&name)[OPTION_NAME_SIZE]);
// The row whose tuning name is name, ASCII case ignored, or nullptr (a name without underscores
// is no tuning name). option_find takes these names only when OPTION_TUNING_NAMES is on.
const option_row *option_find_tuning_name(const char *name);
// The option lines of the tuning names, with the current values: the end of the uci listing when
// OPTION_TUNING_NAMES is on.
void option_print_tuning_names(const option_values &values);

// Stores every row's default as its value (no change action runs).
void option_defaults(option_values &values);
// Sends the option lines for uci, with the current values.
void option_print_all(const option_values &values);
// The row of that name, ASCII case ignored, or nullptr.
const option_row *option_find(const char *name);
inline bool option_is_button(const option_row &row) {
    return row.kind == OPTION_BUTTON;
}
// Replaces the named row's value with a copy of text, parsed, and updates the typed records (a
// button keeps its empty value); the row, or nullptr (and no change) for an unknown name. No change
// action runs.
const option_row *option_store(option_values &values, const char *name, const char *text);

// Readers of the current values (before option_defaults every value is empty and the typed records
// hold their own defaults); a row sharing another's value reads that value.
// Valid until the option is next stored.
const char *option_text(const option_values &values, option_id id);
// "true", "yes" (any case) or "1".
bool option_bool(const option_values &values, option_id id);
// The text-to-integer rule, saturating, never clamped.
int option_int(const option_values &values, option_id id);
