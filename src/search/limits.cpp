// The limits of a search and the time budget.
#include "search/limits.h"

#include <algorithm>
#include <climits>

#include "board/board.h"

search_limits limits_compute(const limits_request &request, int side_to_move, const limits_options &options) {
    search_limits limits{};
    int depth = options.fixed_depth > 0 ? options.fixed_depth : request.depth;
    if (depth >= 0) {
        limits.has_depth_limit = true;
        limits.max_depth = depth;
    } else if (request.mate >= 0) {
        // A mate in n moves takes 2n - 1 plies, so mate 3 gives a depth limit of 5.
        limits.has_depth_limit = true;
        // A mate beyond the int range would overflow the doubling; the
        // iterations stop at depth 63 long before, so saturate.
        limits.max_depth = request.mate > INT_MAX / 2 ? INT_MAX : 2 * request.mate - 1;
    }

    const bool black = side_to_move == BLACK;
    const double own_time = black ? request.btime : request.wtime;
    const double own_increment = black ? request.binc : request.winc;
    int movestogo = request.movestogo;
    if (movestogo < 1 || movestogo > 30) movestogo = 30;
    double movetime = options.fixed_time > 0 ? static_cast<double>(options.fixed_time) : request.movetime;

    if (movetime >= 0.0) {
        limits.has_time_limit = true;
        // The hard limit is reached first, so it alone ends the search. The factor 5 also keeps
        // the easy-move stop, at 0.2 of the soft time, from coming before movetime is used up.
        limits.soft_time = 5.0 * movetime;
        limits.hard_time = movetime;
    } else if (own_time >= 0.0) {
        limits.has_time_limit = true;
        const double available = std::max(0.0, 0.95 * own_time - std::max(0.0, options.move_overhead));
        const double factor = options.ponder ? 1.25 : 1.0;
        const double increment = std::max(0.0, own_increment);
        const double total = available + increment * (movestogo - 1);
        limits.soft_time = std::min(available, total / movestogo * factor);
        // With 60 seconds left, a 1 second increment, 1 second overhead, 30 moves to go and no
        // pondering, available is 56 and total 85. That gives a soft time of about 2.8 seconds and
        // a hard time of 42.5. Neither can exceed what is available.
        limits.hard_time = std::min(available, std::max(limits.soft_time, 0.5 * total));
    }
    if (request.nodes > 0) limits.node_limit = request.nodes;
    // Time and depth limits are filled in even when pondering, so they are ready once infinite is
    // cleared.
    limits.infinite = request.infinite || request.ponder;
    return limits;
}
