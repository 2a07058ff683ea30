// The setoption command: the name and value read from the line, the value stored in the option
// table's store, and the change it makes to the engine (a button's action, a new table size, new
// weights, ...), or a word that the name is no option.
#include "uci/setoption.h"

#include <cstring>

#include "base/output.h"
#include "base/util.h"
#include "uci/option.h"
#include "uci/settings.h"

bool option_set(engine &e, const char *name, const char *text) {
    const option_row *row = option_store(e.options, name, text);
    if (row == nullptr) return false;
    settings_apply_change(e, row->action);
    return true;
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
    char *value_text = value != nullptr ? value + 6 : nullptr;
    // "value" as the last word: an empty value (the blank after it ended the line, and went).
    const size_t length = std::strlen(line);
    if (value == nullptr && length >= 6 && std::strcmp(line + length - 6, " value") == 0) {
        value = line + length - 5;
        value_text = line + length;
    }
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
    if (!option_set(e, name, value_text)) option_report_unknown(name);
}
