// Forward pruning and reductions of the full-width search: hash pruning, evaluation pruning, the null
// move, razoring, internal iterative deepening, history and move-count pruning and late-move
// reductions, with the constant tables they use.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/legality.h"
#include "board/move.h"
#include "search/node.h"

constexpr int REDUCTION_SIZE = 64;

// Late-move reductions indexed [depth][moves already searched], both clamped to 63.
extern int reduction_pv[REDUCTION_SIZE][REDUCTION_SIZE];
extern int reduction_nonpv[REDUCTION_SIZE][REDUCTION_SIZE];

// Static beta cut-off margins by depth 0..6, and quiet moves admitted by move-count pruning by depth 0..5.
constexpr int EVAL_PRUNE_MAX_DEPTH = 6;
constexpr int MOVE_COUNT_MAX_DEPTH = 5;
extern const int eval_prune_margin[EVAL_PRUNE_MAX_DEPTH + 1];
extern const int move_count_limit[MOVE_COUNT_MAX_DEPTH + 1];

// Fills the reduction tables; safe to call from every thread, only the first call does the work.
void reduction_tables_init();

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
    uint16_t move;
    int depth;
    int bound;
    int value;
};

// Hash pruning for a non-PV node whose entry is shallower than depth. Returns true when the node is
// decided (*score set); a verification search may replace *table_move instead.
bool prune_by_hash(board *b, int alpha, int beta, int depth, int height, int kind, const node_entry &entry,
                   uint16_t *table_move, int prev_move, int id, int *score);

// Static beta cut-off. Returns true with *score set when the node is cut off.
bool prune_by_eval(board *b, int beta, int depth, int kind, bool in_check, const node_entry &entry,
                   uint16_t table_move, int id, int *score);

// The null move. Returns true with *score (already capped below the mate range) when it fails high.
bool prune_by_null_move(board *b, int alpha, int beta, int depth, int height, int kind, bool in_check,
                        const node_entry &entry, uint16_t table_move, int id, int *score);

// Razoring. Returns true with *score set when the quiescence search confirms the node fails low.
bool prune_by_razor(board *b, int alpha, int depth, int height, int kind, bool in_check, uint16_t table_move,
                    uint16_t *pv, int id, int *score);

// Internal iterative deepening for a PV node without a table move: returns the move to try first.
uint16_t iid_table_move(board *b, int alpha, int beta, int depth, int height, int kind, uint16_t table_move,
                        int prev_move, int id);

// Per-move state of late-move reductions at one node.
struct reduction_state {
    bool forcing_exempt; // captures and promotions are not reduced until the first other move is
    int quiet_admitted;  // quiet moves admitted so far by move-count pruning
};

// History pruning (depths 1..6) and move-count pruning (depths 1..5) of a non-PV node: true when the
// move is to be skipped. Call only when the node is not in check and the move is not extended.
bool prune_history(int depth, int kind, int searched, int success_ratio, bool passed_pawn_move);
bool prune_move_count(int depth, int kind, bool forcing, bool passed_pawn_move, reduction_state *rs, int id);

// The late-move reduction of a move that was neither pruned nor extended (0 when none applies).
int late_move_reduction(int depth, int new_depth, int kind, int searched, bool forcing, bool passed_pawn_move,
                        reduction_state *rs);
