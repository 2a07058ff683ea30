// Iterative deepening with aspiration windows and several principal
// variations, the root search, the info lines, the periodic check
// search_poll and the per-thread statistics.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/movegen.h"
#include "search/params.h"
#include "search/pv.h"
#include "search/report.h"
#include "search/score.h"
#include "search/thread.h"

constexpr int MAX_ITERATION_DEPTH = 63;

// Runs the whole search of a thread.
void search_iterate(search_thread &t);
// Searches the thread's root moves (t.root.list from t.board) for its current variation; returns
// the best value found, or SCORE_UNKNOWN when no move was searched. Depth 1 searches every move with
// the full window.
int root_search(search_thread &t, int alpha, int beta, int depth);
void report_pv(search_thread &t);
void report_currmove(search_thread &t);
// The lines that make the last shown set one set that begins with record, the variation played,
// when the shown lines are not that already: record as line 1 (with the search's time and nodes),
// then the shown lines in their order without its move or a repeated one, renumbered, and thread
// 0's other variations where those fall short (see pv_set_order). When the shown lines are that
// set, record is sent as line 1 only when it is `deeper` (another thread's).
void report_played_set(const search_shared &in, const best_line &record, int seldepth, bool deeper);
void search_update_stats(search_thread &t);
// Empties the table of shown variations and forgets the last complete iteration (at the start of
// every search).
void pv_report_clear(const search_shared &in);
// Thread 0's variations of the last search at the end of the deepest iteration that completed
// all of them, in search order (the first is that iteration's best); returns their number, 0
// when no iteration did.
int search_complete_set(const search_shared &in, const best_line **lines);
// Sums over the threads of the search.
int64_t search_total_nodes(const search_shared &in);
int64_t search_total_tbhits(const search_shared &in);
// The search's totals now (thread 0's time and processor load), as its reports carry them; the
// rate is the nodes over that time.
search_progress search_progress_now(const search_shared &in);
// The value a variation that begins with m is shown with: the endgame tables' verdict on m when
// the root is in the tables and the search found no mate (*from_tables set), else value.
int search_shown_value(const search_shared &in, move m, int value, bool *from_tables);
