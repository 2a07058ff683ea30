// Weak stand-ins for the tree search and move ordering until they are
// merged: a one-ply search that only sees mate.
#include "search/iterate_deps_stub.h"

#include "board/legality.h"

__attribute__((weak)) void search_params_read() {}
__attribute__((weak)) void search_read_options(move_list *, board *, int) {}
__attribute__((weak)) int node_search(board *b, int, int, int, int, pv_line pv, int, bool, int) {
    pv[0] = MOVE_NONE;
    if (side_is_mated(b)) return -SCORE_MATE + 1;
    return 0;
}
__attribute__((weak)) int node_new_depth(board *, uint16_t, int depth, int, bool, bool, bool *child_flag) {
    *child_flag = false;
    return depth - 1;
}
__attribute__((weak)) void ordering_clear(int) {}
