// The full-width search below the root (node_search), its extension rules, and the search parameters
// read from the options at the start of every search.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/board.h"
#include "board/move.h"
#include "board/movegen.h"
#include "search/pv.h"

// Node kinds: a child gets the negated kind of its parent.
constexpr int NODE_PV = 0;
constexpr int NODE_CUT = 1;
constexpr int NODE_ALL = -1;

// Score bounds shared by the searches.
constexpr int SCORE_MATE = 30000;
constexpr int SCORE_MATE_BOUND = 29744; // beyond this in absolute value a score is a mate score
constexpr int SCORE_UNKNOWN = -32767;
constexpr int HEIGHT_LIMIT = 255;

// A value that every search thread reads and that is written only between searches (by each thread at
// the start of its search, with identical values); relaxed atomic access keeps that free of data races.
template <class T> class shared_param {
  public:
    operator T() const { return value_.load(std::memory_order_relaxed); }
    shared_param &operator=(T v) {
        value_.store(v, std::memory_order_relaxed);
        return *this;
    }

  private:
    std::atomic<T> value_{};
};

struct search_params_record {
    shared_param<bool> hash_pruning;
    shared_param<int> hash_pruning_depth;
    shared_param<int> hash_pruning_margin;
    shared_param<bool> null_move;
    shared_param<bool> null_fail_high_only;
    shared_param<int> null_reduction;
    shared_param<bool> razoring;
    shared_param<int> razor_depth;
    shared_param<int> razor_margin;
    shared_param<bool> eval_pruning;
    shared_param<int> eval_pruning_depth;
    shared_param<bool> history_pruning;
    shared_param<int> history_threshold; // 16384 = 100 %
    shared_param<bool> delta_pruning;
    shared_param<int> delta_margin;
};
extern search_params_record search_params;

// Fills search_params from the options (values clamped to the options' ranges).
void search_params_read();

// Start of a thread's search: parameters, reduction tables, quiescence check plies, and the ordering of
// the thread's root list for the first iteration.
void search_read_options(move_list *root_list, board *b, int id);

int node_search(board *b, int alpha, int beta, int depth, int height, pv_line pv, int kind,
                bool capture_extended, int id);

// The depth a move is searched to from a node of the given depth and kind: depth when an extension rule
// applies, else depth - 1. *child_flag receives the capture_extended flag for the child. The board is
// the node's position, before the move. The root uses it with kind NODE_PV, capture_extended false, and
// single_reply true when the root is in check and has exactly one legal move.
int node_new_depth(board *b, uint16_t m, int depth, int kind, bool capture_extended, bool single_reply,
                   bool *child_flag);

// Whether a pawn move leaves its pawn passed on its target square (promotions always are); false for a
// move of any other man.
bool move_is_passed_pawn_push(uint16_t m, const board *b);
