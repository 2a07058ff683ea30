// The input of an SPSA tune, as distributed testers read it: one line per tunable option,
// "<name>, int, <value>, <min>, <max>, <c_end>, <r_end>".
#pragma once

// The SPSA line of every listed spin row marked tunable, in table order: its name as setoption
// takes it, its default, its declared bounds, c_end = max(1, (max - min) / 20) (the last step, a
// twentieth of the range in whole units) and r_end = 0.002 (the last learning rate).
void spsa_print_inputs();
