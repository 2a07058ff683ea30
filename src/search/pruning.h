// The decisions of the full-width search, as pure functions of the node and the search
// parameters: what the table entry decides (hash pruning among it), when the static cut-off, the
// null move, razoring and internal iterative deepening apply and with which margins and depths,
// history and move-count pruning and late-move reductions, with the constant tables they use. The
// searches these decisions call for are made by node_search.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/rules.h"
#include "board/move.h"
#include "search/params.h"
#include "search/score.h"
#include "search/thread.h"
#include "search/tt.h"

// Node kinds: a child gets the negated kind of its parent.
enum node_kind : int { NODE_ALL = -1, NODE_PV = 0, NODE_CUT = 1 };

constexpr int REDUCTION_SIZE = 64;

// The natural logarithm of 1 .. REDUCTION_SIZE - 1, correctly rounded to double (it agrees with
// the C library's log there), for the reduction tables built at compile time.
constexpr double reduction_log(int x) {
    // x = 2^k * y with y in [1, 2), ln y = 2 atanh((y - 1) / (y + 1)), the series in long double.
    constexpr long double LN2 = 0.693147180559945309417232121458176568L;
    int k = 0;
    long double y = x;
    while (y >= 2.0L) {
        y /= 2.0L;
        k++;
    }
    const long double z = (y - 1.0L) / (y + 1.0L), z2 = z * z;
    long double term = z, sum = 0.0L;
    for (int n = 1; n < 80; n += 2) {
        sum += term / n;
        term *= z2;
    }
    return static_cast<double>(k * LN2 + 2.0L * sum);
}

struct reduction_logs {
    double value[REDUCTION_SIZE];
};
constexpr reduction_logs reduction_logs_build() {
    reduction_logs logs{};
    for (int x = 1; x < REDUCTION_SIZE; x++) logs.value[x] = reduction_log(x);
    return logs;
}

struct reduction_table {
    int value[REDUCTION_SIZE][REDUCTION_SIZE];
};

// floor(ln d * ln m / divisor + offset * ln m / divisor), 0 below 1 and for d or m of 0: the
// late-move reductions indexed [depth][moves already searched], both clamped to 63.
constexpr reduction_table reduction_table_build(bool pv) {
    constexpr reduction_logs logs = reduction_logs_build();
    reduction_table t{};
    for (int d = 1; d < REDUCTION_SIZE; d++)
        for (int m = 1; m < REDUCTION_SIZE; m++) {
            const double ld = logs.value[d], lm = logs.value[m];
            const double quotient = pv ? ld * lm / 3.0 : lm * (1.0 + ld) / 2.5;
            t.value[d][m] = quotient < 1.0 ? 0 : static_cast<int>(quotient);
        }
    return t;
}
constexpr reduction_table reduction_pv = reduction_table_build(true);
constexpr reduction_table reduction_nonpv = reduction_table_build(false);

// Static beta cut-off margins by depth 0..6, and quiet moves admitted by move-count pruning by depth 0..5.
constexpr int MOVE_COUNT_MAX_DEPTH = 5;
extern const int eval_prune_margin[EVAL_PRUNE_MAX_DEPTH + 1];
extern const int move_count_limit[MOVE_COUNT_MAX_DEPTH + 1];

// Mate-distance pruning, shared by the full-width and the quiescence search: narrows the window
// to the scores a mate can still give at this height. Returns true, with the value to return in
// *cut, when nothing of the window is left.
inline bool mate_distance_prune(const board *b, int height, int *alpha, int *beta, int *cut) {
    if (*alpha < height - (SCORE_MATE - 2)) {
        if (!side_is_mated(b)) {
            *alpha = height - (SCORE_MATE - 2);
            if (*alpha >= *beta) return *cut = *alpha, true;
        } else if (*alpha < height - SCORE_MATE) {
            *alpha = height - SCORE_MATE;
            if (*alpha >= *beta) return *cut = *alpha, true;
        }
    }
    if (SCORE_MATE - 1 - height < *beta) {
        if (*alpha >= SCORE_MATE - 1 - height) return *cut = SCORE_MATE - 1 - height, true;
        *beta = SCORE_MATE - 1 - height;
    }
    return false;
}

// What the transposition-table probe of a node found, with the value already converted for the height.
struct node_entry {
    bool found;
    ::move move;
    int depth;
    int bound;
    int value;
};

// A node of the full-width search as its pruning helpers see it.
struct node_context {
    board *b;
    int alpha;
    int beta;
    int depth;
    int height;
    node_kind kind;
    bool in_check;
    node_entry entry;
    move table_move;
    move prev_move; // the move that led here; MOVE_NONE after a null move
};

// What the table entry of a non-PV node decides: nothing, the node's value (*cut), or a
// verification search of the node at depth less the hash-pruning depth, which decides it when it
// confirms the entry's bound. An entry deep enough (a mate score counts as deep enough when its
// bound points the same way) cuts when its bound allows; one a little shallower may by hash
// pruning, on one thread and outside a verification.
enum table_verdict { TABLE_GOES_ON, TABLE_CUTS, TABLE_VERIFY };
table_verdict table_entry_verdict(const search_params &p, int thread_count, bool in_verification,
                                  const node_context &n, int *cut);

// The static cut-off: whether it applies to the node, and the value its evaluation must reach.
bool eval_prune_applies(const search_params &p, const node_context &n);
int eval_prune_threshold(const node_context &n);

// The null move: whether the node may try one (it is not right after another), whether the
// evaluation must reach beta first, and the depth of the search after it.
bool null_move_applies(const search_params &p, const node_context &n);
bool null_move_asks_eval(const search_params &p, const node_context &n);
int null_move_depth(const search_params &p, const node_context &n);

// Razoring: whether it applies, and the value below which the evaluation and then the quiescence
// search end the node.
bool razor_applies(const search_params &p, const node_context &n);
int razor_threshold(const search_params &p, const node_context &n);

// Internal iterative deepening: whether a node searches itself less deep for a move to try first,
// and how deep.
bool iid_applies(const node_context &n);
int iid_depth(const node_context &n);

// Per-move state of late-move reductions at one node.
struct reduction_state {
    bool forcing_exempt; // captures and promotions are not reduced until the first other move is
    int quiet_admitted;  // quiet moves admitted so far by move-count pruning
};

// What the pruning of one move looks at besides its node.
struct move_facts {
    int searched;      // moves already searched at the node
    bool forcing;      // a capture or promotion
    bool passed_push;  // a pawn move that leaves a passed pawn
    int success_ratio; // of the move's history counters
};

// History pruning (depths 1..6) and move-count pruning (depths 1..5) of a non-PV node: true when the
// move is to be skipped. Call only when the node is not in check and the move is not extended.
bool prune_history(const search_params &p, const node_context &n, const move_facts &f);
bool prune_move_count(const search_thread &t, const node_context &n, const move_facts &f,
                      reduction_state *rs);

// The late-move reduction of a move that was neither pruned nor extended (0 when none applies).
int late_move_reduction(const search_params &p, const node_context &n, const move_facts &f, int new_depth,
                        reduction_state *rs);

// A capture that cannot change the balance by more than its victim: not a pawn's move to the
// seventh row or beyond, not the capture of a queen, not the capture of a pawn on the second row
// (other than en passant), not a check. Plays and takes back checks, hence the mutable board.
bool move_is_delta_prunable(move m, board *b);
