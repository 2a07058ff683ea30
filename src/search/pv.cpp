// Principal-variation lines: building a node's line from its best move and
// its child's line, writing a line as text for the reports, and ordering the
// closing set of shown lines around the line played.
#include "search/pv.h"

#include <cstring>

#include "board/move.h"

void pv_prepend(move *destination, const move *source, move m) {
    destination[0] = m;
    // Copy up to the terminator, but never past the destination's last cell.
    int i = 0;
    while (i < PV_LINE_SIZE - 2 && source[i] != MOVE_NONE) {
        destination[i + 1] = source[i];
        ++i;
    }
    destination[i + 1] = MOVE_NONE;
}

bool pv_format(const move *line, char *text, size_t size) {
    if (size < PV_TEXT_MIN) return false;
    size_t p = 0;
    for (int i = 0; i < PV_LINE_SIZE && line[i] != MOVE_NONE; ++i) {
        // After the blank that separates it from the previous move, a move's
        // text needs up to 5 characters and its NUL.
        const size_t blank = i > 0 ? 1 : 0;
        if (size - p - blank < 6) break;
        if (blank) text[p++] = ' ';
        move_write_text(line[i], text + p, 6);
        p += std::strlen(text + p);
    }
    text[p] = '\0';
    return true;
}

int pv_set_order(const move *candidates, int candidate_count, int size, move played, int *order) {
    if (size < 1) return 0;
    int filled = 0;
    order[filled++] = PV_SET_PLAYED;
    for (int i = 0; i < candidate_count && filled < size; i++) {
        const move m = candidates[i];
        if (!move_valid(m) || m == played) continue;
        bool repeat = false;
        for (int j = 1; j < filled && !repeat; j++) repeat = candidates[order[j]] == m;
        if (!repeat) order[filled++] = i;
    }
    return filled;
}
