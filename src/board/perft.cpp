// Perft: the leaf count of the legal move tree, whole or by root move.
#include "board/perft.h"

#include <cassert>

#include "board/make_move.h"

namespace {

// The last ply is counted from the size of the legal list without playing it.
uint64_t perft_below(board *b, int depth) {
    move_list list;
    collect_legal_moves(&list, b);
    if (depth == 1) return static_cast<uint64_t>(list.size);
    uint64_t total = 0;
    for (int i = 0; i < list.size; i++) {
        undo_info undo;
        board_play_move(b, list.move[i], &undo);
        total += perft_below(b, depth - 1);
        board_take_back(b, list.move[i], &undo);
    }
    return total;
}

} // namespace

uint64_t perft_count(board *b, int depth) {
    return depth <= 0 ? 1 : perft_below(b, depth);
}

uint64_t perft_divide(board *b, int depth, move_list *moves, uint64_t counts[MOVE_LIST_CAPACITY]) {
    assert(depth >= 1);
    collect_legal_moves(moves, b);
    uint64_t total = 0;
    for (int i = 0; i < moves->size; i++) {
        undo_info undo;
        board_play_move(b, moves->move[i], &undo);
        counts[i] = perft_count(b, depth - 1);
        board_take_back(b, moves->move[i], &undo);
        total += counts[i];
    }
    return total;
}
