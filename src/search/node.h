// The full-width search below the root (node_search) and its extension rules.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/move.h"
#include "board/movegen.h"
#include "search/pv.h"
#include "search/score.h"
#include "search/thread.h"

// Node kinds: a child gets the negated kind of its parent.
constexpr int NODE_PV = 0;
constexpr int NODE_CUT = 1;
constexpr int NODE_ALL = -1;

// Start of a thread's search: the quiescence check limit, and the ordering of the thread's root
// list for the first iteration.
void search_thread_begin(search_thread &t);

int node_search(search_thread &t, board *b, int alpha, int beta, int depth, int height, pv_line pv, int kind,
                bool capture_extended);

// The depth a move is searched to from a node of the given depth and kind: depth when an extension rule
// applies, else depth - 1. *child_flag receives the capture_extended flag for the child. The board is
// the node's position, before the move. The root uses it with kind NODE_PV, capture_extended false, and
// single_reply true when the root is in check and has exactly one legal move.
int node_new_depth(board *b, move m, int depth, int kind, bool capture_extended, bool single_reply,
                   bool *child_flag);

// Whether a pawn move leaves its pawn passed on its target square (promotions always are); false for a
// move of any other man.
bool move_is_passed_pawn_push(move m, const board *b);
