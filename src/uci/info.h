// The protocol lines of the search's reports: info lines of variations, the current move, progress
// and depths, the table's fullness, and the notice of threads that could not start.
#pragma once

#include "search/reporter.h"

// Writes every report of the search as its line.
extern const search_reporter UCI_REPORTER;

// "info time ... nodes ... nps ... cpuload ..." and "info hashfull N".
void report_progress_lines(const search_progress &progress);
// "info multipv N depth ... pv ...".
void report_variation_line(int number, const pv_report_line &line, int bound);
// " tbhits N" for the lines that carry nodes while tables are loaded, else "".
struct report_tbhits_words {
    char text[32];
};
report_tbhits_words report_tbhits_text(int64_t tbhits);
// " wdl W D L" (per mille, for the side to move) of a line's chances, or "" for none (nullptr):
// right after the score, before its bound, as the GUIs read it.
struct report_wdl_words {
    char text[24];
};
report_wdl_words report_wdl_text(const wdl_permille *chances);
