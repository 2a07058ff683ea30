// Iterative deepening with aspiration windows and several principal
// variations, the root search, the info lines, the periodic check
// search_poll and the per-thread statistics.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/movegen.h"
#include "search/pv.h"
#include "search/thread.h"

constexpr int MAX_ITERATION_DEPTH = 63;

// One shown variation, kept sorted for display by thread 0.
struct pv_report_line {
    int mate; // score_mate_moves of value; 0 when not a mate score
    int depth;
    int seldepth;
    int value;
    double time_ms;
    int64_t nodes;
    char pv_text[PV_TEXT_MIN];
};
extern pv_report_line pv_report[10];

bool score_is_mate(int v);
// Moves to mate: positive when the side to move mates, negative when it is mated.
int score_mate_moves(int v);

// Runs one thread's whole search.
void search_iterate(int id);
// Searches the root moves for the thread's current variation; returns the best
// value found, or SCORE_UNKNOWN when no move was searched.
int root_search(move_list *list, board *b, int alpha, int beta, int depth, bool first_iteration, int id);
void report_pv(int id);
void report_currmove(int id);
// The periodic check, called every poll_interval nodes; may abandon the search
// by throwing search_abandoned.
void search_poll(int id);

// Counts one node of the full-width or quiescence search down to the next periodic check.
inline void search_poll_countdown(int id) {
    thread_control &tc = thread_controls[id];
    if (--tc.poll_countdown <= 0) {
        tc.poll_countdown += tc.poll_interval;
        search_poll(id);
    }
}
void search_update_stats(int id);
// Empties the table of shown variations.
void pv_report_clear();
// Sums over the threads below thread_count.
int64_t search_total_nodes();
double search_total_nps();
