// The option table: every tunable value of the engine, its UCI declaration and its current
// value as text, read by name as a boolean, an integer or text.
#pragma once

// Largest transposition table in megabytes: 16384 in engine64, 1024 in engine32.
constexpr int HASH_MAX_MB = sizeof(void *) >= 8 ? 16384 : 1024;
constexpr int THREADS_MAX = 64;
constexpr int OPTION_COUNT = 35;

struct option_entry {
    const char *name;         // as shown to the GUI and matched by setoption; nullptr closes the table
    bool listed;              // printed in answer to uci
    const char *default_text; // default value
    const char *type_name;    // "spin", "check", "combo" or "string"
    const char *extra_text;   // bounds for spins, var list for the combo, "" otherwise
    char *value_text;         // current value, an owned copy; nullptr until option_defaults
};

extern option_entry option_table[OPTION_COUNT + 1];

// Stores every row's default as its value.
void option_defaults();
// Sends the option lines for uci, with the current values.
void option_print_all();
// The row of that name, ASCII case ignored, or nullptr.
option_entry *option_find(const char *name);
// Replaces the named row's value with a copy of text; false (and no change) for an unknown name.
bool option_store(const char *name, const char *text);

// Readers; an unknown name is fatal.
const char *option_get(const char *name);
bool option_bool(const char *name);
int option_int(const char *name);
const char *option_text(const char *name); // valid until the option is next stored

// The setoption command (writable line): stores the value, and rebuilds the transposition table or
// the search threads when "Hash" or "Number of Threads" change after the engine's initialisation.
void handle_setoption(char *line);
