// The option table, its readers and the setoption command.
#include "uci/option.h"

#include <cstring>
#include <string_view>

#include "base/output.h"
#include "base/util.h"
#include "search/tablebase.h"
#include "search/strength.h"
#include "search/thread.h"
#include "search/tt.h"
#include "uci/settings.h"

static_assert(TT_MAX_MB == 16384 || TT_MAX_MB == 1024);
static constexpr const char *HASH_EXTRA = TT_MAX_MB == 16384 ? "min 4 max 16384" : "min 4 max 1024";
static_assert(STRENGTH_ELO_MIN == 1000 && STRENGTH_ELO_MAX == 2150, "the level's declared range");
static constexpr const char *ELO_EXTRA = "min 1000 max 2150";
static_assert(THREAD_SLOTS == 64, "the thread count's declared range");

constexpr option_row option_rows[OPTION_COUNT] = {
    {OPT_HASH, "Hash", true, "64", "spin", HASH_EXTRA, CHANGE_TABLE_SIZE},
    {OPT_SEARCH_TIME, "Search Time", true, "0", "spin", "min 0 max 3600", CHANGE_NOTHING},
    {OPT_SEARCH_DEPTH, "Search Depth", true, "0", "spin", "min 0 max 20", CHANGE_NOTHING},
    {OPT_PONDER, "Ponder", true, "false", "check", "", CHANGE_NOTHING},
    {OPT_OWN_BOOK, "OwnBook", true, "true", "check", "", CHANGE_BOOK},
    {OPT_BOOK_FILE, "BookFile", true, "performance.bin", "string", "", CHANGE_BOOK},
    {OPT_MULTI_PV, "MultiPV", true, "1", "spin", "min 1 max 10", CHANGE_NOTHING},
    {OPT_HASH_PRUNING, "Hash Pruning", true, "true", "check", "", CHANGE_NOTHING},
    {OPT_HASH_PRUNING_DEPTH, "Hash Pruning Depth", true, "1", "spin", "min 0 max 6", CHANGE_NOTHING, true},
    {OPT_HASH_PRUNING_MARGIN, "Hash Pruning Margin", true, "100", "spin", "min 0 max 1000", CHANGE_NOTHING,
     true},
    {OPT_NULL_MOVE_PRUNING, "NullMove Pruning", true, "Always", "combo", "var Always var Fail High var Never",
     CHANGE_NOTHING},
    {OPT_NULL_MOVE_REDUCTION, "NullMove Reduction", true, "3", "spin", "min 1 max 4", CHANGE_NOTHING, true},
    {OPT_RAZORING, "Razoring", true, "true", "check", "", CHANGE_NOTHING},
    {OPT_RAZORING_DEPTH, "Razoring Depth", true, "4", "spin", "min 0 max 6", CHANGE_NOTHING, true},
    {OPT_RAZORING_MARGIN, "Razoring Margin", true, "300", "spin", "min 0 max 1000", CHANGE_NOTHING, true},
    {OPT_EVAL_PRUNING, "Evaluation Pruning", true, "true", "check", "", CHANGE_NOTHING},
    {OPT_EVAL_PRUNING_DEPTH, "Evaluation Pruning Depth", true, "5", "spin", "min 0 max 6", CHANGE_NOTHING,
     true},
    {OPT_HISTORY_PRUNING, "History Pruning", true, "true", "check", "", CHANGE_NOTHING},
    {OPT_HISTORY_THRESHOLD, "History Threshold", true, "70", "spin", "min 0 max 100", CHANGE_NOTHING, true},
    {OPT_DELTA_PRUNING, "Delta Pruning", true, "true", "check", "", CHANGE_NOTHING},
    {OPT_DELTA_MARGIN, "Delta Margin", true, "50", "spin", "min 0 max 500", CHANGE_NOTHING, true},
    {OPT_QS_CHECK_PLIES, "Quiescence Check Plies", true, "1", "spin", "min 0 max 2", CHANGE_NOTHING, true},
    {OPT_MATERIAL, "Material", true, "100", "spin", "min 0 max 400", CHANGE_WEIGHTS, true},
    {OPT_PIECE_ACTIVITY, "Piece Activity", true, "100", "spin", "min 0 max 400", CHANGE_WEIGHTS, true},
    {OPT_PIECE_SQUARE_ACTIVITY, "Piece Square Activity", true, "100", "spin", "min 0 max 400", CHANGE_WEIGHTS,
     true},
    {OPT_KING_SAFETY, "King Safety", true, "100", "spin", "min 0 max 400", CHANGE_WEIGHTS, true},
    {OPT_PAWN_STRUCTURE, "Pawn Structure", true, "100", "spin", "min 0 max 400", CHANGE_WEIGHTS, true},
    {OPT_PASSED_PAWNS, "Passed Pawns", true, "100", "spin", "min 0 max 400", CHANGE_WEIGHTS, true},
    {OPT_LAZY_EVAL, "Vexa Lazy Eval", true, "true", "check", "", CHANGE_WEIGHTS},
    {OPT_LAZY_EVAL_MARGIN, "Vexa Lazy Eval Margin", true, "200", "spin", "min 0 max 900", CHANGE_WEIGHTS,
     true},
    {OPT_LAZY_EVAL_MOBILITY_MARGIN, "Vexa Lazy Eval Mobility Margin", true, "125", "spin", "min 0 max 900",
     CHANGE_WEIGHTS, true},
    // Settable and read by the material table, but never declared to the GUI.
    {OPT_EXCHANGE_BONUS, "Vexa Exchange Bonus", false, "20", "spin", "min 0 max 100", CHANGE_WEIGHTS},
    // Accepted and stored; no evaluation term reads it.
    {
        OPT_KING_PAWN_ENDGAME_BONUS,
        "Vexa King Pawn Endgame Bonus",
        true,
        "30",
        "spin",
        "min 0 max 100",
        CHANGE_NOTHING,
    },
    {OPT_ROOK_PAWN_ENDGAME_PENALTY, "Vexa Rook Pawn Endgame Penalty", true, "10", "spin", "min 0 max 100",
     CHANGE_WEIGHTS, true},
    {OPT_THREADS, "Number of Threads", true, "1", "spin", "min 1 max 64", CHANGE_THREADS},
    // Milliseconds kept back from the own clock for the controller's lag.
    {OPT_MOVE_OVERHEAD, "Move Overhead", true, "1000", "spin", "min 0 max 5000", CHANGE_NOTHING},
    {OPT_CLEAR_HASH, "Clear Hash", true, "", "button", "", CHANGE_CLEAR_TT},
    // Fischer random chess: read by the next position command, which sets the board's rules.
    {OPT_UCI_CHESS960, "UCI_Chess960", true, "false", "check", "", CHANGE_NOTHING},
    // A weaker sparring partner: the level on the calibration's scale (see search/strength.h).
    {OPT_LIMIT_STRENGTH, "UCI_LimitStrength", true, "false", "check", "", CHANGE_NOTHING},
    {OPT_ELO, "UCI_Elo", true, "1000", "spin", ELO_EXTRA, CHANGE_NOTHING},
    // Settable but never declared: above 0 the limited choices depend on it and the position alone.
    {OPT_STRENGTH_SEED, "Vexa Strength Seed", false, "0", "spin", "min 0 max 2147483647", CHANGE_NOTHING},
    // The endgame tables: directories separated by ':' (';' on Windows), empty for none.
    {OPT_SYZYGY_PATH, "SyzygyPath", TABLEBASE_BUILT, "", "string", "", CHANGE_TABLEBASES},
    {OPT_SYZYGY_PROBE_DEPTH, "SyzygyProbeDepth", TABLEBASE_BUILT, "1", "spin", "min 1 max 100",
     CHANGE_NOTHING},
    {OPT_SYZYGY_50_MOVE_RULE, "Syzygy50MoveRule", TABLEBASE_BUILT, "true", "check", "", CHANGE_NOTHING},
    {OPT_SYZYGY_PROBE_LIMIT, "SyzygyProbeLimit", TABLEBASE_BUILT, "7", "spin", "min 0 max 7", CHANGE_NOTHING},
};

// Other names setoption takes for a row; never listed.
struct option_alias {
    const char *name;
    option_id id;
};
constexpr option_alias option_aliases[] = {{"Threads", OPT_THREADS}};

static bool option_is_button(const option_row &row) {
    return text_equal(row.type_name, "button");
}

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
        if (row.tunable && std::string_view(row.type_name) != "spin") return false;
    return true;
}
static_assert(option_tunables_are_spins());

static char *option_values[OPTION_COUNT];

void option_defaults() {
    for (const option_row &row : option_rows) text_assign(&option_values[row.id], row.default_text);
}

void option_print_all() {
    for (const option_row &row : option_rows) {
        if (!row.listed) continue;
        const char *value = option_text(row.id);
        if (option_is_button(row))
            emit_line("option name %s type %s", row.name, row.type_name); // a button has no default
        else if (row.extra_text != nullptr && row.extra_text[0] != '\0')
            emit_line("option name %s type %s default %s %s", row.name, row.type_name, value, row.extra_text);
        else
            emit_line("option name %s type %s default %s", row.name, row.type_name, value);
    }
}

const option_row *option_find(const char *name) {
    for (const option_row &row : option_rows)
        if (text_equal_nocase(row.name, name)) return &row;
    for (const option_alias &alias : option_aliases)
        if (text_equal_nocase(alias.name, name)) return &option_rows[alias.id];
    return nullptr;
}

const option_row *option_store(const char *name, const char *text) {
    const option_row *row = option_find(name);
    if (row != nullptr && !option_is_button(*row)) text_assign(&option_values[row->id], text);
    return row;
}

bool option_set(engine &e, const char *name, const char *text) {
    const option_row *row = option_store(name, text);
    if (row == nullptr) return false;
    settings_apply_change(e, row->action);
    return true;
}

const char *option_text(option_id id) {
    const char *value = option_values[id];
    return value != nullptr ? value : "";
}

bool option_bool(option_id id) {
    const char *value = option_text(id);
    return text_equal_nocase(value, "true") || text_equal_nocase(value, "yes") || text_equal(value, "1");
}

int option_int(option_id id) {
    return text_to_int(option_text(id));
}

static void option_report_unknown(const char *name) {
    emit_line("info string unknown option \"%s\"", name);
}

// A setoption line without a value part: the name runs to the end of the line, less a last word
// "value" with nothing after it. Only a button acts on such a line.
static void option_press(engine &e, char *name) {
    const size_t length = std::strlen(name);
    if (text_equal(name, "value"))
        name[0] = '\0';
    else if (length > 6 && text_equal(name + length - 6, " value"))
        name[length - 6] = '\0';
    const option_row *row = option_find(name);
    if (row == nullptr)
        option_report_unknown(name);
    else if (option_is_button(*row))
        settings_apply_change(e, row->action);
}

void handle_setoption(engine &e, char *line) {
    char *name = std::strstr(line, "name ");
    char *value = std::strstr(line, "value ");
    if (name == nullptr || (value != nullptr && name > value)) return;
    name += 5;
    if (value == nullptr) {
        option_press(e, name);
        return;
    }
    // The character before "value " (normally the blank) ends the name; with nothing between
    // "name " and "value " the name is empty.
    if (name < value)
        value[-1] = '\0';
    else
        name = value - 1, *name = '\0';
    value += 6;
    if (!option_set(e, name, value)) option_report_unknown(name);
}
