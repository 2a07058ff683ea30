// The SPSA input lines of the tunable options.
#include "uci/spsa.h"

#include <algorithm>

#include "base/output.h"
#include "base/util.h"
#include "uci/option.h"

void spsa_print_inputs(bool tuning_names) {
    for (const option_row &row : option_rows) {
        if (!row.tunable || !row.listed) continue; // tunable rows are spins
        char tuning[OPTION_NAME_SIZE];
        option_tuning_name(row, tuning);
        const char *name = tuning_names ? tuning : row.name;
        const int step = std::max(1, (row.max - row.min) / 20);
        emit_line("%s, int, %d, %d, %d, %d, 0.002", name, text_to_int(row.default_text), row.min, row.max,
                  step);
    }
}
