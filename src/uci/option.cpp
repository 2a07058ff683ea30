// The option table, its readers and the setoption command.
#include "uci/option.h"

#include <cstring>

#include "uci/command.h"
#include "uci/engine_hooks.h"
#include "base/output.h"
#include "base/util.h"

static_assert(HASH_MAX_MB == 16384 || HASH_MAX_MB == 1024);
static constexpr const char *HASH_EXTRA = HASH_MAX_MB == 16384 ? "min 4 max 16384" : "min 4 max 1024";

option_entry option_table[OPTION_COUNT + 1] = {
    {"Hash", true, "64", "spin", HASH_EXTRA, nullptr},
    {"Search Time", true, "0", "spin", "min 0 max 3600", nullptr},
    {"Search Depth", true, "0", "spin", "min 0 max 20", nullptr},
    {"Ponder", true, "false", "check", "", nullptr},
    {"OwnBook", true, "true", "check", "", nullptr},
    {"BookFile", true, "performance.bin", "string", "", nullptr},
    {"MultiPV", true, "1", "spin", "min 1 max 10", nullptr},
    {"Hash Pruning", true, "true", "check", "", nullptr},
    {"Hash Pruning Depth", true, "1", "spin", "min 0 max 6", nullptr},
    {"Hash Pruning Margin", true, "100", "spin", "min 0 max 1000", nullptr},
    {"NullMove Pruning", true, "Always", "combo", "var Always var Fail High var Never", nullptr},
    {"NullMove Reduction", true, "3", "spin", "min 1 max 4", nullptr},
    {"Razoring", true, "true", "check", "", nullptr},
    {"Razoring Depth", true, "4", "spin", "min 0 max 6", nullptr},
    {"Razoring Margin", true, "300", "spin", "min 0 max 1000", nullptr},
    {"Evaluation Pruning", true, "true", "check", "", nullptr},
    {"Evaluation Pruning Depth", true, "5", "spin", "min 0 max 6", nullptr},
    {"History Pruning", true, "true", "check", "", nullptr},
    {"History Threshold", true, "70", "spin", "min 0 max 100", nullptr},
    {"Delta Pruning", true, "true", "check", "", nullptr},
    {"Delta Margin", true, "50", "spin", "min 0 max 500", nullptr},
    {"Quiescence Check Plies", true, "1", "spin", "min 0 max 2", nullptr},
    {"Material", true, "100", "spin", "min 0 max 400", nullptr},
    {"Piece Activity", true, "100", "spin", "min 0 max 400", nullptr},
    {"Piece Square Activity", true, "100", "spin", "min 0 max 400", nullptr},
    {"King Safety", true, "100", "spin", "min 0 max 400", nullptr},
    {"Pawn Structure", true, "100", "spin", "min 0 max 400", nullptr},
    {"Passed Pawns", true, "100", "spin", "min 0 max 400", nullptr},
    {"Vexa Lazy Eval", true, "true", "check", "", nullptr},
    {"Vexa Lazy Eval Margin", true, "200", "spin", "min 0 max 900", nullptr},
    {"Vexa Lazy Eval Mobility Margin", true, "125", "spin", "min 0 max 900", nullptr},
    // Settable and read by the material table, but never declared to the GUI.
    {"Vexa Exchange Bonus", false, "20", "spin", "min 0 max 100", nullptr},
    {"Vexa King Pawn Endgame Bonus", true, "30", "spin", "min 0 max 100", nullptr},
    {"Vexa Rook Pawn Endgame Penalty", true, "10", "spin", "min 0 max 100", nullptr},
    {"Number of Threads", true, "1", "spin", "min 1 max 64", nullptr},
    {nullptr, false, nullptr, nullptr, nullptr, nullptr},
};

void option_defaults() {
    for (option_entry *row = option_table; row->name != nullptr; row++)
        option_store(row->name, row->default_text);
}

void option_print_all() {
    for (const option_entry *row = option_table; row->name != nullptr; row++) {
        if (!row->listed) continue;
        const char *value = row->value_text != nullptr ? row->value_text : "";
        if (row->extra_text != nullptr && row->extra_text[0] != '\0')
            emit_line("option name %s type %s default %s %s", row->name, row->type_name, value,
                      row->extra_text);
        else
            emit_line("option name %s type %s default %s", row->name, row->type_name, value);
    }
}

option_entry *option_find(const char *name) {
    for (option_entry *row = option_table; row->name != nullptr; row++)
        if (text_equal_nocase(row->name, name)) return row;
    return nullptr;
}

bool option_store(const char *name, const char *text) {
    option_entry *row = option_find(name);
    if (row == nullptr) return false;
    text_assign(&row->value_text, text);
    return true;
}

const char *option_get(const char *name) {
    const option_entry *row = option_find(name);
    if (row == nullptr) fatal_error("option_get(): unknown option \"%s\"\n", name);
    return row->value_text != nullptr ? row->value_text : "";
}

bool option_bool(const char *name) {
    const char *value = option_get(name);
    return text_equal_nocase(value, "true") || text_equal_nocase(value, "yes") || text_equal(value, "1");
}

int option_int(const char *name) {
    return text_to_int(option_get(name));
}

const char *option_text(const char *name) {
    return option_get(name);
}

// Rebuilds the search threads and their evaluation tables for a new thread count.
static void option_rebuild_threads(int requested) {
    threads_shutdown();
    pawn_free();
    material_free();
    // The GUI is told the range 1 .. 64; anything outside it is brought back into it.
    thread_count = requested > THREADS_MAX ? THREADS_MAX : requested < 1 ? 1 : requested;
    pawn_alloc();
    material_alloc();
    search_clear();
    threads_create();
}

void handle_setoption(char *line) {
    char *name = std::strstr(line, "name ");
    char *value = std::strstr(line, "value ");
    if (name == nullptr || value == nullptr || name > value) return;
    name += 5;
    // The character before "value " (normally the blank) ends the name; with nothing between
    // "name " and "value " the name is empty.
    if (name < value)
        value[-1] = '\0';
    else
        name = value - 1, *name = '\0';
    value += 6;

    if (!option_store(name, value)) return;
    if (!init_done) return;

    if (text_equal_nocase(name, "Hash") && option_int("Hash") >= 4) {
        tt_release();
        tt_allocate();
    } else if (text_equal_nocase(name, "Number of Threads")) {
        // The stored value is compared before it is brought into range, so setting 100 twice
        // rebuilds the 64 threads again.
        int requested = option_int("Number of Threads");
        if (requested != thread_count) option_rebuild_threads(requested);
    }
}
