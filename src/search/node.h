// The full-width search below the root (node_search) and its extension rules.
#pragma once

#include "board/board.h"
#include "board/move.h"
#include "search/pruning.h"
#include "search/thread.h"

// Start of a thread's search: the quiescence check limit, and the ordering of the thread's root
// list for the first iteration.
void search_thread_begin(search_thread &t);

// Searches the thread's board, the node at height whose record t.ply[height] its parent set up
// (search_enter_child), with the window alpha..beta to depth; the node's line is left in
// t.ply[height].pv.
int node_search(search_thread &t, int alpha, int beta, int depth, int height, node_kind kind);

// The depth a move is searched to from a node of the given depth and kind: depth when an extension rule
// applies, else depth - 1. *child_flag receives the capture_extended flag for the child. The board is
// the node's position, before the move. The root uses it with kind NODE_PV, capture_extended false, and
// single_reply true when the root is in check and has exactly one legal move.
int node_new_depth(board *b, move m, int depth, node_kind kind, bool capture_extended, bool single_reply,
                   bool *child_flag);
