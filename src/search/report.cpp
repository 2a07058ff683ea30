// The reporter the search hands its reports to.
#include "search/report.h"

namespace {

void ignore_variation(int, const pv_report_line &, int) {}
void ignore_current_move(move, int) {}
void ignore_progress(const search_progress &) {}
void ignore_depth(int) {}
void ignore_depth_done(int, int, const search_progress &) {}
void ignore_threads(int, int) {}

constexpr search_reporter SILENT = {ignore_variation, ignore_current_move, ignore_progress,
                                    ignore_depth,     ignore_depth_done,   ignore_threads};
const search_reporter *current = &SILENT;

} // namespace

void search_set_reporter(const search_reporter *reporter) {
    current = reporter != nullptr ? reporter : &SILENT;
}

const search_reporter &search_report() {
    return *current;
}
