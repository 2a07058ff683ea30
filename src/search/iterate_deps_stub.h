// Temporary declarations of the tree search and move ordering until
// those modules are merged; their definitions in iterate_stub.cpp are weak, so
// the real ones replace them at link time. Deleted once the real headers are in.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/movegen.h"
#include "search/pv.h"

constexpr int NODE_PV = 0;
constexpr int NODE_CUT = 1;
constexpr int NODE_ALL = -1;
constexpr int SCORE_MATE = 30000;
constexpr int SCORE_MATE_BOUND = 29744;
constexpr int SCORE_UNKNOWN = -32767;

void search_params_read();
void search_read_options(move_list *root_list, board *b, int id);
int node_search(board *b, int alpha, int beta, int depth, int height, pv_line pv, int kind,
                bool capture_extended, int id);
int node_new_depth(board *b, uint16_t m, int depth, int kind, bool capture_extended, bool single_reply,
                   bool *child_flag);
void ordering_clear(int id);
