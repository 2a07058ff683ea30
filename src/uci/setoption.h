// The setoption command (see setoption.cpp), and setting one option by name as it does.
#pragma once

#include "uci/engine.h"

// option_store, then the row's change action: what the setoption command does. False when the
// name is no option.
bool option_set(engine &e, const char *name, const char *text);

// The setoption command (writable line). Without a value part it only presses a button; an unknown
// name is reported in an info string.
void handle_setoption(engine &e, char *line);
