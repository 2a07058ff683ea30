// The table of shown variation lines: each report takes its place without repeating a move.
#include "search/display.h"

#include <algorithm>

namespace {

bool display_shows(const display_table &table, move m, int count) {
    for (int i = 0; i < count; i++)
        if (table.line[i].move == m) return true;
    return false;
}

// Removes the line at place i of the first count, the lines after it moving up; the last place
// keeps a copy of the line before it.
void display_remove(display_table &table, int i, int count) {
    for (int j = i; j + 1 < count; j++) {
        table.line[j] = table.line[j + 1];
        table.variation[j] = table.variation[j + 1];
    }
}

} // namespace

void display_clear(display_table &table) {
    for (int i = 0; i < PV_SLOTS; i++) {
        table.line[i] = pv_report_line{};
        table.before[i] = pv_report_line{};
        table.variation[i] = -1;
    }
    table.depth = 0;
}

int display_take(display_table &table, int k, const pv_report_line &line, int count) {
    count = std::clamp(count, 1, PV_SLOTS);
    k = std::clamp(k, 0, count - 1);
    if (line.depth != table.depth) {
        std::copy(table.line, table.line + PV_SLOTS, table.before);
        std::fill(table.variation, table.variation + PV_SLOTS, -1);
        table.depth = line.depth;
    }
    int changed = k;
    // The variation's own line of this iteration gives way: the lines down to place k move up.
    for (int i = 0; i <= k; i++) {
        if (table.variation[i] != k) continue;
        display_remove(table, i, k + 1);
        changed = i;
        break;
    }
    int place = k;
    for (int j = 0; j < k; j++) {
        if (table.line[j].value < line.value) {
            place = j;
            break;
        }
    }
    for (int j = k; j > place; j--) {
        table.line[j] = table.line[j - 1];
        table.variation[j] = table.variation[j - 1];
    }
    table.line[place] = line;
    table.variation[place] = k;
    changed = std::min(changed, place);

    // A kept line of a move shown by the iteration's lines gives way.
    for (int i = 0; i < count;) {
        const move m = table.line[i].move;
        bool shown_above = false;
        if (table.variation[i] < 0 && move_valid(m))
            for (int j = 0; j < count && !shown_above; j++)
                shown_above = j != i && table.variation[j] >= 0 && table.line[j].move == m;
        if (!shown_above) {
            i++;
            continue;
        }
        changed = std::min(changed, i);
        display_remove(table, i, count);
        pv_report_line filler{};
        for (int b = 0; b < count; b++)
            if (move_valid(table.before[b].move) && !display_shows(table, table.before[b].move, count - 1)) {
                filler = table.before[b];
                break;
            }
        table.line[count - 1] = filler;
        table.variation[count - 1] = -1;
    }
    return changed;
}
