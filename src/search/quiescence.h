// quiescence_search: captures, promotions, evasions and a few plies of quiet checks below the horizon.
#pragma once

#include "search/thread.h"

// Searches the thread's board at height; its line is left in t.ply[height].pv. qdepth is 0 at the
// horizon and decreases by one per ply; quiet checks are generated while it is at least the
// thread's qs_check_limit, which the caller sets.
int quiescence_search(search_thread &t, int alpha, int beta, int qdepth, int height);
