// What the search tells its caller, as records and never as text: each variation line it shows,
// the root move it is searching, its progress about once a second, the start and end of each
// depth, and threads it could not start. The engine installs a reporter in its pool (the protocol
// layer's, which writes each as a line); until then the search reports to the silent one.
#pragma once

#include <cstdint>

#include "board/move.h"
#include "search/pv.h"
#include "search/wdl.h"

// One shown variation: its first move, result and line, and the statistics when it was found.
struct pv_report_line {
    ::move move; // its first move (MOVE_NONE for a line never found)
    int bound;   // the bound of its own result (a TT_BOUND_* code)
    int mate;    // score_mate_moves of value; 0 when not a mate score
    int depth;
    int seldepth;
    int value;
    double time_ms;
    int64_t nodes;
    int64_t tbhits;
    bool table_verdict; // value is the endgame tables' verdict on the line's first move
    bool has_wdl;       // wdl holds the chances of value (when the search's parameters ask for them)
    wdl_permille wdl;
    pv_line pv;
};

// The search's totals over its threads.
struct search_progress {
    double time_ms;
    int64_t nodes;
    int64_t tbhits;
    double nps;            // nodes over time (0 while the time is 0)
    double cpu_load;       // processor time over real time, 0 .. 1
    double table_fullness; // the transposition table's entries of this search per mille (may pass 1000)
};

struct search_reporter {
    // Line number (1 = best) of a variation, with the bound the line is shown with.
    void (*variation)(int number, const pv_report_line &line, int bound);
    // The root move searched now (number 1 = first) once a second has passed.
    void (*current_move)(::move m, int number);
    // About once a second.
    void (*progress)(const search_progress &progress);
    // A depth begins; every variation of a depth is complete (thread 0's greatest height).
    void (*depth_started)(int depth);
    void (*depth_done)(int depth, int seldepth, const search_progress &progress);
    // Fewer search threads than wanted could be started.
    void (*threads_short)(int created, int wanted);
};

// The reporter that reports nothing.
inline constexpr search_reporter SEARCH_SILENT = {
    [](int, const pv_report_line &, int) {},  [](::move, int) {}, [](const search_progress &) {}, [](int) {},
    [](int, int, const search_progress &) {}, [](int, int) {}};
