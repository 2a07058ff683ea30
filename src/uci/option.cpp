// The option table, the store of the current values, its readers and the setoption command.
#include "uci/option.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/output.h"
#include "base/util.h"
#include "search/tablebase.h"
#include "search/tt.h"

// The listing's texts of a row, derived from its declaration.
static constexpr const char *option_kind_name(option_kind kind) {
    switch (kind) {
    case OPTION_SPIN:
        return "spin";
    case OPTION_CHECK:
        return "check";
    case OPTION_COMBO:
        return "combo";
    case OPTION_STRING:
        return "string";
    case OPTION_BUTTON:
        return "button";
    }
    return "";
}

// Appends text at *length. The table is a constant, so a text beyond the room, a write past the
// array, fails to compile.
static constexpr void option_append(char (&extra)[OPTION_EXTRA_SIZE], int *length, const char *text) {
    for (; *text != '\0'; text++) extra[(*length)++] = *text;
    extra[*length] = '\0';
}

static constexpr void option_append_int(char (&extra)[OPTION_EXTRA_SIZE], int *length, int value) {
    char digits[12] = {};
    int at = 11;
    int64_t rest = value < 0 ? -int64_t{value} : value;
    do {
        digits[--at] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    if (value < 0) digits[--at] = '-';
    option_append(extra, length, digits + at);
}

constexpr option_row::option_row(const option_declaration &declared)
    : option_declaration(declared), type_name(option_kind_name(declared.kind)), extra_text{} {
    int length = 0;
    if (kind == OPTION_SPIN) {
        option_append(extra_text, &length, "min ");
        option_append_int(extra_text, &length, min);
        option_append(extra_text, &length, " max ");
        option_append_int(extra_text, &length, max);
    } else if (kind == OPTION_COMBO) {
        option_append(extra_text, &length, vars);
    }
}

// A percentage weight of the evaluation: declared as 0 .. 400 (100 by default), tuned, and the
// weights recomputed when it is set.
static constexpr option_declaration eval_percent_row(option_id id, const char *name, option_setter set) {
    return {.id = id,
            .name = name,
            .kind = OPTION_SPIN,
            .default_text = "100",
            .min = 0,
            .max = 400,
            .action = CHANGE_WEIGHTS,
            .tunable = true,
            .set = set};
}

// Sets one evaluation weight to its row's percentage as a fixed-point factor.
template <int32_t eval_weights::*field>
static void set_eval_percent(option_values &v, const option_value &x) {
    v.eval.*field = eval_percent_weight(x.integer);
}

// The rows in the order of the listing. A setter writes its row's value into the typed records; a
// row without one is read through option_int, option_bool or option_text.
constexpr option_row option_rows[OPTION_COUNT] = {
    {{.id = OPT_HASH,
      .name = "Hash",
      .kind = OPTION_SPIN,
      .default_text = "64",
      .min = 4,
      .max = TT_MAX_MB,
      .action = CHANGE_TABLE_SIZE}},
    {{.id = OPT_SEARCH_TIME,
      .name = "Search Time",
      .kind = OPTION_SPIN,
      .default_text = "0",
      .min = 0,
      .max = 3600,
      .set = [](option_values &v, const option_value &x) { v.limits.fixed_time = x.integer; }}},
    {{.id = OPT_SEARCH_DEPTH,
      .name = "Search Depth",
      .kind = OPTION_SPIN,
      .default_text = "0",
      .min = 0,
      .max = 20,
      .set = [](option_values &v, const option_value &x) { v.limits.fixed_depth = x.integer; }}},
    {{.id = OPT_PONDER,
      .name = "Ponder",
      .kind = OPTION_CHECK,
      .default_text = "false",
      .set = [](option_values &v, const option_value &x) { v.limits.ponder = x.flag; }}},
    {{.id = OPT_OWN_BOOK,
      .name = "OwnBook",
      .kind = OPTION_CHECK,
      .default_text = "true",
      .action = CHANGE_BOOK}},
    {{.id = OPT_BOOK_FILE,
      .name = "BookFile",
      .kind = OPTION_STRING,
      .default_text = "performance.bin",
      .action = CHANGE_BOOK}},
    {{.id = OPT_MULTI_PV,
      .name = "MultiPV",
      .kind = OPTION_SPIN,
      .default_text = "1",
      .min = 1,
      .max = PV_SLOTS,
      .clamp = true,
      .set = [](option_values &v, const option_value &x) { v.search.multi_pv = x.ranged; }}},
    {{.id = OPT_HASH_PRUNING,
      .name = "Hash Pruning",
      .kind = OPTION_CHECK,
      .default_text = "true",
      .set = [](option_values &v, const option_value &x) { v.search.hash_pruning = x.flag; }}},
    {{.id = OPT_HASH_PRUNING_DEPTH,
      .name = "Hash Pruning Depth",
      .kind = OPTION_SPIN,
      .default_text = "1",
      .min = 0,
      .max = 6,
      .clamp = true,
      .tunable = true,
      .set = [](option_values &v, const option_value &x) { v.search.hash_pruning_depth = x.ranged; }}},
    {{.id = OPT_HASH_PRUNING_MARGIN,
      .name = "Hash Pruning Margin",
      .kind = OPTION_SPIN,
      .default_text = "100",
      .min = 0,
      .max = 1000,
      .clamp = true,
      .tunable = true,
      .set = [](option_values &v, const option_value &x) { v.search.hash_pruning_margin = x.ranged; }}},
    // "Never" turns the null move off, "Always" tries it everywhere, anything else only at nodes whose
    // static value is at least beta.
    {{.id = OPT_NULL_MOVE_PRUNING,
      .name = "NullMove Pruning",
      .kind = OPTION_COMBO,
      .default_text = "Always",
      .vars = "var Always var Fail High var Never",
      .set =
          [](option_values &v, const option_value &x) {
              const bool never = text_equal_nocase(x.text, "Never");
              v.search.null_move = !never;
              v.search.null_fail_high_only = !never && !text_equal_nocase(x.text, "Always");
          }}},
    {{.id = OPT_NULL_MOVE_REDUCTION,
      .name = "NullMove Reduction",
      .kind = OPTION_SPIN,
      .default_text = "3",
      .min = 1,
      .max = 4,
      .clamp = true,
      .tunable = true,
      .set = [](option_values &v, const option_value &x) { v.search.null_reduction = x.ranged; }}},
    {{.id = OPT_RAZORING,
      .name = "Razoring",
      .kind = OPTION_CHECK,
      .default_text = "true",
      .set = [](option_values &v, const option_value &x) { v.search.razoring = x.flag; }}},
    {{.id = OPT_RAZORING_DEPTH,
      .name = "Razoring Depth",
      .kind = OPTION_SPIN,
      .default_text = "4",
      .min = 0,
      .max = 6,
      .clamp = true,
      .tunable = true,
      .set = [](option_values &v, const option_value &x) { v.search.razor_depth = x.ranged; }}},
    {{.id = OPT_RAZORING_MARGIN,
      .name = "Razoring Margin",
      .kind = OPTION_SPIN,
      .default_text = "300",
      .min = 0,
      .max = 1000,
      .clamp = true,
      .tunable = true,
      .set = [](option_values &v, const option_value &x) { v.search.razor_margin = x.ranged; }}},
    {{.id = OPT_EVAL_PRUNING,
      .name = "Evaluation Pruning",
      .kind = OPTION_CHECK,
      .default_text = "true",
      .set = [](option_values &v, const option_value &x) { v.search.eval_pruning = x.flag; }}},
    {{.id = OPT_EVAL_PRUNING_DEPTH,
      .name = "Evaluation Pruning Depth",
      .kind = OPTION_SPIN,
      .default_text = "5",
      .min = 0,
      .max = EVAL_PRUNE_MAX_DEPTH,
      .clamp = true,
      .tunable = true,
      .set = [](option_values &v, const option_value &x) { v.search.eval_pruning_depth = x.ranged; }}},
    {{.id = OPT_HISTORY_PRUNING,
      .name = "History Pruning",
      .kind = OPTION_CHECK,
      .default_text = "true",
      .set = [](option_values &v, const option_value &x) { v.search.history_pruning = x.flag; }}},
    {{.id = OPT_HISTORY_THRESHOLD,
      .name = "History Threshold",
      .kind = OPTION_SPIN,
      .default_text = "70",
      .min = 0,
      .max = 100,
      .clamp = true,
      .tunable = true,
      .set =
          [](option_values &v, const option_value &x) {
              v.search.history_threshold = percent_fixed<int>(x.ranged, 16384);
          }}},
    {{.id = OPT_DELTA_PRUNING,
      .name = "Delta Pruning",
      .kind = OPTION_CHECK,
      .default_text = "true",
      .set = [](option_values &v, const option_value &x) { v.search.delta_pruning = x.flag; }}},
    {{.id = OPT_DELTA_MARGIN,
      .name = "Delta Margin",
      .kind = OPTION_SPIN,
      .default_text = "50",
      .min = 0,
      .max = 500,
      .clamp = true,
      .tunable = true,
      .set = [](option_values &v, const option_value &x) { v.search.delta_margin = x.ranged; }}},
    {{.id = OPT_QS_CHECK_PLIES,
      .name = "Quiescence Check Plies",
      .kind = OPTION_SPIN,
      .default_text = "1",
      .min = 0,
      .max = 2,
      .clamp = true,
      .tunable = true,
      .set = [](option_values &v, const option_value &x) { v.search.qs_check_plies = x.ranged; }}},
    // The evaluation weights take any integer: the arithmetic saturates instead.
    eval_percent_row(OPT_MATERIAL, "Material", set_eval_percent<&eval_weights::material>),
    eval_percent_row(OPT_PIECE_ACTIVITY, "Piece Activity", set_eval_percent<&eval_weights::piece_activity>),
    // Read by the piece-square table's build.
    eval_percent_row(OPT_PIECE_SQUARE_ACTIVITY, "Piece Square Activity", nullptr),
    eval_percent_row(OPT_KING_SAFETY, "King Safety", set_eval_percent<&eval_weights::king_safety>),
    eval_percent_row(OPT_PAWN_STRUCTURE, "Pawn Structure", set_eval_percent<&eval_weights::pawn_structure>),
    eval_percent_row(OPT_PASSED_PAWNS, "Passed Pawns", set_eval_percent<&eval_weights::passed_pawns>),
    {{.id = OPT_LAZY_EVAL,
      .name = "Vexa Lazy Eval",
      .kind = OPTION_CHECK,
      .default_text = "true",
      .action = CHANGE_WEIGHTS,
      .set = [](option_values &v, const option_value &x) { v.eval.lazy_eval = x.flag; }}},
    {{.id = OPT_LAZY_EVAL_MARGIN,
      .name = "Vexa Lazy Eval Margin",
      .kind = OPTION_SPIN,
      .default_text = "200",
      .min = 0,
      .max = 900,
      .action = CHANGE_WEIGHTS,
      .tunable = true,
      .set = [](option_values &v, const option_value &x) { v.eval.lazy_margin = x.integer; }}},
    {{.id = OPT_LAZY_EVAL_MOBILITY_MARGIN,
      .name = "Vexa Lazy Eval Mobility Margin",
      .kind = OPTION_SPIN,
      .default_text = "125",
      .min = 0,
      .max = 900,
      .action = CHANGE_WEIGHTS,
      .tunable = true,
      .set = [](option_values &v, const option_value &x) { v.eval.lazy_mobility_margin = x.integer; }}},
    // Settable and read by the material table, but never declared to the GUI.
    {{.id = OPT_EXCHANGE_BONUS,
      .name = "Vexa Exchange Bonus",
      .listed = false,
      .kind = OPTION_SPIN,
      .default_text = "20",
      .min = 0,
      .max = 100,
      .action = CHANGE_WEIGHTS,
      .set = [](option_values &v, const option_value &x) { v.eval.exchange_bonus = x.integer; }}},
    // Accepted and stored; no evaluation term reads it.
    {{.id = OPT_KING_PAWN_ENDGAME_BONUS,
      .name = "Vexa King Pawn Endgame Bonus",
      .kind = OPTION_SPIN,
      .default_text = "30",
      .min = 0,
      .max = 100}},
    {{.id = OPT_ROOK_PAWN_ENDGAME_PENALTY,
      .name = "Vexa Rook Pawn Endgame Penalty",
      .kind = OPTION_SPIN,
      .default_text = "10",
      .min = 0,
      .max = 100,
      .action = CHANGE_WEIGHTS,
      .tunable = true,
      .set = [](option_values &v, const option_value &x) { v.eval.rook_pawn_endgame_penalty = x.integer; }}},
    // The thread pool brings the count into range itself (see settings_apply_change).
    {{.id = OPT_THREADS,
      .name = "Number of Threads",
      .kind = OPTION_SPIN,
      .default_text = "1",
      .min = 1,
      .max = THREAD_SLOTS,
      .action = CHANGE_THREADS}},
    // The name client libraries and bots check the listing for before they set the thread count.
    {{.id = OPT_THREADS_SHORT,
      .name = "Threads",
      .kind = OPTION_SPIN,
      .default_text = "1",
      .min = 1,
      .max = THREAD_SLOTS,
      .action = CHANGE_THREADS,
      .value_of = OPT_THREADS}},
    // Milliseconds kept back from the own clock for the controller's lag.
    {{.id = OPT_MOVE_OVERHEAD,
      .name = "Move Overhead",
      .kind = OPTION_SPIN,
      .default_text = "1000",
      .min = 0,
      .max = 5000,
      .clamp = true,
      .set = [](option_values &v, const option_value &x) { v.limits.move_overhead = x.ranged / 1000.0; }}},
    {{.id = OPT_CLEAR_HASH,
      .name = "Clear Hash",
      .kind = OPTION_BUTTON,
      .default_text = "",
      .action = CHANGE_CLEAR_TT}},
    // Fischer random chess: read by the next position command, which sets the board's rules.
    {{.id = OPT_UCI_CHESS960, .name = "UCI_Chess960", .kind = OPTION_CHECK, .default_text = "false"}},
    // A weaker sparring partner: the level on the calibration's scale (see search/strength.h).
    {{.id = OPT_LIMIT_STRENGTH,
      .name = "UCI_LimitStrength",
      .kind = OPTION_CHECK,
      .default_text = "false",
      .set = [](option_values &v, const option_value &x) { v.strength.limit = x.flag; }}},
    {{.id = OPT_ELO,
      .name = "UCI_Elo",
      .kind = OPTION_SPIN,
      .default_text = "1000",
      .min = STRENGTH_ELO_MIN,
      .max = STRENGTH_ELO_MAX,
      .clamp = true,
      .set = [](option_values &v, const option_value &x) { v.strength.elo = x.ranged; }}},
    // The win/draw/loss chances on every line with a score (see search/wdl.h).
    {{.id = OPT_SHOW_WDL,
      .name = "UCI_ShowWDL",
      .kind = OPTION_CHECK,
      .default_text = "false",
      .set = [](option_values &v, const option_value &x) { v.search.report_wdl = x.flag; }}},
    // Settable but never declared: above 0 the limited choices depend on it and the position alone.
    {{.id = OPT_STRENGTH_SEED,
      .name = "Vexa Strength Seed",
      .listed = false,
      .kind = OPTION_SPIN,
      .default_text = "0",
      .min = 0,
      .max = INT32_MAX,
      .clamp = true,
      .set = [](option_values &v,
                const option_value &x) { v.strength.seed = static_cast<uint64_t>(x.ranged); }}},
    // The endgame tables: directories separated by ':' (';' on Windows), empty for none.
    {{.id = OPT_SYZYGY_PATH,
      .name = "SyzygyPath",
      .listed = TABLEBASE_BUILT,
      .kind = OPTION_STRING,
      .default_text = "",
      .action = CHANGE_TABLEBASES}},
    {{.id = OPT_SYZYGY_PROBE_DEPTH,
      .name = "SyzygyProbeDepth",
      .listed = TABLEBASE_BUILT,
      .kind = OPTION_SPIN,
      .default_text = "1",
      .min = 1,
      .max = 100,
      .clamp = true,
      .set = [](option_values &v, const option_value &x) { v.search.tablebase_depth = x.ranged; }}},
    {{.id = OPT_SYZYGY_50_MOVE_RULE,
      .name = "Syzygy50MoveRule",
      .listed = TABLEBASE_BUILT,
      .kind = OPTION_CHECK,
      .default_text = "true",
      .set = [](option_values &v, const option_value &x) { v.search.tablebase_rule50 = x.flag; }}},
    // The search probes no more men than the tables loaded have (settings_search_params).
    {{.id = OPT_SYZYGY_PROBE_LIMIT,
      .name = "SyzygyProbeLimit",
      .listed = TABLEBASE_BUILT,
      .kind = OPTION_SPIN,
      .default_text = "7",
      .min = 0,
      .max = 7,
      .clamp = true,
      .set = [](option_values &v, const option_value &x) { v.search.tablebase_men = x.ranged; }}},
};

// Every row sits at the index of its identifier, so that a reader never searches.
static constexpr bool option_rows_in_order() {
    for (int i = 0; i < OPTION_COUNT; i++)
        if (option_rows[i].id != i) return false;
    return true;
}
static_assert(option_rows_in_order());

// A tuner moves a tunable value in whole steps between its bounds: only spins can be tunable.
static constexpr bool option_tunables_are_spins() {
    for (const option_row &row : option_rows)
        if (row.tunable && row.kind != OPTION_SPIN) return false;
    return true;
}
static_assert(option_tunables_are_spins());

// Only spins have a range to clamp to, and it is no empty one.
static constexpr bool option_ranges_are_sound() {
    for (const option_row &row : option_rows) {
        if (row.kind != OPTION_SPIN && (row.clamp || row.min != 0 || row.max != 0)) return false;
        if (row.kind == OPTION_SPIN && row.min > row.max) return false;
    }
    return true;
}
static_assert(option_ranges_are_sound());

// The row that holds a row's value: its own, or the one it shares.
static constexpr option_id option_value_id(option_id id) {
    const option_id shared = option_rows[id].value_of;
    return shared == OPTION_COUNT ? id : shared;
}

// A row sharing another's value is declared as that row is, and shares a row with a value of its
// own: whichever name is set, both read the same.
static constexpr bool option_shared_rows_match() {
    for (const option_row &row : option_rows) {
        if (row.value_of == OPTION_COUNT) continue;
        if (row.value_of < 0 || row.value_of >= OPTION_COUNT) return false;
        const option_row &owner = option_rows[row.value_of];
        if (owner.value_of != OPTION_COUNT || row.kind != owner.kind || row.min != owner.min ||
            row.max != owner.max || row.clamp != owner.clamp || row.action != owner.action ||
            row.set != owner.set || row.tunable || std::string_view(row.default_text) != owner.default_text)
            return false;
    }
    return true;
}
static_assert(option_shared_rows_match());

// Stores a copy of text as the row's value, parsed, and runs the row's setter.
static void option_assign(option_values &values, const option_row &row, const char *text) {
    option_value &value = values.rows[option_value_id(row.id)];
    text_assign(&value.text, text);
    value.integer = text_to_int(text);
    value.ranged = row.clamp ? std::clamp(value.integer, row.min, row.max) : value.integer;
    value.flag = text_equal_nocase(text, "true") || text_equal_nocase(text, "yes") || text_equal(text, "1");
    if (row.set != nullptr) row.set(values, value);
}

void option_defaults(option_values &values) {
    for (const option_row &row : option_rows)
        if (row.value_of == OPTION_COUNT) option_assign(values, row, row.default_text);
}

// One option line: the row's declaration under that name, with the current value.
static void option_print_row(const option_values &values, const option_row &row, const char *name) {
    const char *value = option_text(values, row.id);
    if (option_is_button(row))
        emit_line("option name %s type %s", name, row.type_name); // a button has no default
    else if (row.extra_text[0] != '\0')
        emit_line("option name %s type %s default %s %s", name, row.type_name, value, row.extra_text);
    else
        emit_line("option name %s type %s default %s", name, row.type_name, value);
}

void option_print_all(const option_values &values) {
    for (const option_row &row : option_rows)
        if (row.listed) option_print_row(values, row, row.name);
    if (OPTION_TUNING_NAMES) option_print_tuning_names(values);
}

// Every name fits OPTION_NAME_SIZE, so a tuning name is never cut.
static constexpr bool option_names_fit() {
    for (const option_row &row : option_rows)
        if (std::string_view(row.name).size() >= OPTION_NAME_SIZE) return false;
    return true;
}
static_assert(option_names_fit());

bool option_has_tuning_name(const option_row &row) {
    return row.tunable && row.listed && std::strchr(row.name, ' ') != nullptr;
}

void option_tuning_name(const option_row &row, char (&name)[OPTION_NAME_SIZE]) {
    int i = 0;
    for (; row.name[i] != '\0' && i < OPTION_NAME_SIZE - 1; i++)
        name[i] = row.name[i] == ' ' ? '_' : row.name[i];
    name[i] = '\0';
}

const option_row *option_find_tuning_name(const char *name) {
    if (std::strchr(name, '_') == nullptr) return nullptr;
    for (const option_row &row : option_rows) {
        if (!option_has_tuning_name(row)) continue;
        char tuning[OPTION_NAME_SIZE];
        option_tuning_name(row, tuning);
        if (text_equal_nocase(tuning, name)) return &row;
    }
    return nullptr;
}

void option_print_tuning_names(const option_values &values) {
    for (const option_row &row : option_rows) {
        if (!option_has_tuning_name(row)) continue;
        char tuning[OPTION_NAME_SIZE];
        option_tuning_name(row, tuning);
        option_print_row(values, row, tuning);
    }
}

const option_row *option_find(const char *name) {
    for (const option_row &row : option_rows)
        if (text_equal_nocase(row.name, name)) return &row;
    return OPTION_TUNING_NAMES ? option_find_tuning_name(name) : nullptr;
}

const option_row *option_store(option_values &values, const char *name, const char *text) {
    const option_row *row = option_find(name);
    if (row != nullptr && !option_is_button(*row)) option_assign(values, *row, text);
    return row;
}

const char *option_text(const option_values &values, option_id id) {
    const char *text = values.rows[option_value_id(id)].text;
    return text != nullptr ? text : "";
}

bool option_bool(const option_values &values, option_id id) {
    return values.rows[option_value_id(id)].flag;
}

int option_int(const option_values &values, option_id id) {
    return values.rows[option_value_id(id)].integer;
}
