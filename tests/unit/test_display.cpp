// The table of shown variation lines: where the reports of an iteration take their places, in the
// order the slotting gives, with no move shown twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "search/display.h"

namespace {

// A move told apart by its target square's file, a to h (b1a2 .. b1h2).
move line_move(char file) {
    return static_cast<move>((1 << 6) | (file - 'a' + 8));
}

struct report {
    int k, depth, value;
    char move;
    const char *shown; // the table's first moves afterwards, with the depth of each line
    int changed;       // the first place that changed
};

std::string shown_text(const display_table &table, int count) {
    std::string text;
    for (int i = 0; i < count; i++) {
        const pv_report_line &line = table.line[i];
        if (!text.empty()) text += ' ';
        text += move_valid(line.move) ? std::string(1, static_cast<char>('a' + (line.move & 63) - 8)) +
                                            std::to_string(line.depth)
                                      : "-";
    }
    return text;
}

TEST(Display, ReportsTakeTheirPlacesWithoutRepeatingAMove) {
    struct Case {
        const char *what;
        std::vector<report> reports;
    };
    const Case cases[] = {
        {"the slotting: a line goes before the first line above it that it beats",
         {{0, 1, 30, 'a', "a1 - -", 0},
          {1, 1, 10, 'b', "a1 b1 -", 1},
          {2, 1, 20, 'c', "a1 c1 b1", 1},
          // A move new to the lines pushes out the kept line at its variation's place.
          {0, 2, 40, 'd', "d2 c1 b1", 0},
          {1, 2, 20, 'a', "d2 a2 b1", 1},
          {2, 2, 30, 'c', "d2 c2 a2", 1}}},
        {"a variation reporting again replaces its own line of the iteration",
         {{0, 1, 30, 'a', "a1 - -", 0},
          {1, 1, 20, 'b', "a1 b1 -", 1},
          {2, 1, 10, 'c', "a1 b1 c1", 2},
          {0, 2, 30, 'a', "a2 b1 c1", 0},
          {1, 2, 50, 'b', "b2 a2 c1", 0},
          // c is shown by the iteration, so its kept line gives way to b's line of depth 1.
          {1, 2, 60, 'c', "c2 a2 b1", 0},
          {2, 2, 40, 'b', "c2 b2 a2", 1}}},
        {"a kept line of a move shown higher gives way; the lines after it move up",
         {{0, 1, 30, 'a', "a1 - - -", 0},
          {1, 1, 20, 'b', "a1 b1 - -", 1},
          {2, 1, 10, 'c', "a1 b1 c1 -", 2},
          {3, 1, 5, 'd', "a1 b1 c1 d1", 3},
          {0, 2, 30, 'c', "c2 b1 d1 a1", 0},
          {0, 2, 35, 'd', "d2 b1 a1 c1", 0},
          // A re-search of the first variation, of a lower value.
          {0, 2, 20, 'e', "e2 b1 a1 c1", 0},
          {1, 2, 31, 'a', "a2 e2 c1 b1", 0}}},
    };
    for (const Case &c : cases) {
        display_table table;
        display_clear(table);
        const std::string first = c.reports[0].shown;
        const int count = static_cast<int>(std::count(first.begin(), first.end(), ' ')) + 1;
        for (const report &r : c.reports) {
            pv_report_line line{};
            line.move = line_move(r.move);
            line.depth = r.depth;
            line.value = r.value;
            EXPECT_EQ(display_take(table, r.k, line, count), r.changed) << c.what << ": " << r.shown;
            EXPECT_EQ(shown_text(table, count), r.shown) << c.what;
        }
    }
}

} // namespace
