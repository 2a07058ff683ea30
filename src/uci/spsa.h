// The input of an SPSA tune, as distributed testers read it: one line per tunable option,
// "<name>, int, <value>, <min>, <max>, <c_end>, <r_end>".
#pragma once

#include "uci/option.h"

// The SPSA line of every listed spin row marked tunable, in table order: its name as setoption
// takes it (with tuning_names, its tuning name: blanks as underscores, so that a tester splitting
// on blanks can set it), its default, its declared bounds, c_end = max(1, (max - min) / 20) (the
// last step, a twentieth of the range in whole units) and r_end = 0.002 (the last learning rate).
// The program prints the names its build takes: the tuning names when built with them.
void spsa_print_inputs(bool tuning_names = OPTION_TUNING_NAMES);
