// The table of variation lines thread 0 shows: where each report of a variation takes its place,
// so that every set shown names each root move once.
#pragma once

#include "search/params.h"
#include "search/reporter.h"

// The shown lines in display order. A line belongs to a variation of the iteration being searched,
// or was kept from the one before; the table as that iteration left it supplies lines when one
// gives way.
struct display_table {
    pv_report_line line[PV_SLOTS];
    int variation[PV_SLOTS];         // the variation of this iteration a line is, -1 for a kept line
    pv_report_line before[PV_SLOTS]; // the lines at the end of the previous iteration
    int depth;                       // the iteration the lines of its variations belong to
};

// No lines yet (every one empty).
void display_clear(display_table &table);

// Places the report of variation k among the first count lines (count <= PV_SLOTS) and returns
// the first place whose line changed. A report of a new depth starts an iteration. The variation's
// own earlier line of the iteration gives way; the line goes before the first of the lines above
// place k that it beats (at place k when it beats none), the lines it passes move down one place;
// then a kept line whose move a line of the iteration shows gives way, the lines after it move up,
// and the last place takes the first line of the previous iteration whose move is not shown.
int display_take(display_table &table, int k, const pv_report_line &line, int count);
