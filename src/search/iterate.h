// Iterative deepening with aspiration windows and several principal variations, and the root
// search.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/movegen.h"
#include "search/params.h"
#include "search/pv.h"
#include "search/score.h"
#include "search/thread.h"

// Runs the whole search of a thread.
void search_iterate(search_thread &t);
// Searches the thread's root moves (t.root.list from t.board) for its current variation; returns
// the best value found, or SCORE_UNKNOWN when no move was searched. Depth 1 searches every move with
// the full window.
int root_search(search_thread &t, int alpha, int beta, int depth);
