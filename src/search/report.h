// What thread 0 reports of its search (see report.cpp), through the reporter its shared input
// holds: the lines it shows as variations complete, the root move it searches, and the set of lines
// that ends the search.
#pragma once

#include "board/move.h"
#include "search/reporter.h"
#include "search/thread.h"

void report_pv(search_thread &t);
void report_currmove(search_thread &t);
// The lines that make the last shown set one set that begins with record, the variation played,
// when the shown lines are not that already: record as line 1 (with the search's time and nodes),
// then the shown lines in their order without its move or a repeated one, renumbered, and thread
// 0's other variations where those fall short (see pv_set_order). When the shown lines are that
// set, record is sent as line 1 only when it is `deeper` (another thread's).
void report_played_set(const search_shared &in, const best_line &record, int seldepth, bool deeper);
// Empties the table of shown variations and forgets the last complete iteration (at the start of
// every search).
void pv_report_clear(const search_shared &in);
// Thread 0's variations of the last search at the end of the deepest iteration that completed
// all of them, in search order (the first is that iteration's best); returns their number, 0
// when no iteration did.
int search_complete_set(const search_shared &in, const best_line **lines);
// The value a variation that begins with m is shown with: the endgame tables' verdict on m when
// the root is in the tables and the search found no mate (*from_tables set), else value.
int search_shown_value(const search_shared &in, move m, int value, bool *from_tables);
