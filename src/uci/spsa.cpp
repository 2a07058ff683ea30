// The SPSA input lines of the tunable options.
#include "uci/spsa.h"

#include <algorithm>
#include <cstdio>

#include "base/output.h"
#include "base/util.h"
#include "uci/option.h"

void spsa_print_inputs() {
    for (const option_row &row : option_rows) {
        int low = 0;
        int high = 0;
        if (!row.tunable || !row.listed || std::sscanf(row.extra_text, "min %d max %d", &low, &high) != 2)
            continue;
        const int step = std::max(1, (high - low) / 20);
        emit_line("%s, int, %d, %d, %d, %d, 0.002", row.name, text_to_int(row.default_text), low, high, step);
    }
}
