// Temporary weak stand-ins for the move generator, legality, exchange, draw, evaluation and driver
// functions the search tree calls, so the library links until those modules are merged.
#include "search/deps_stub.h"

#define WEAK __attribute__((weak))

WEAK search_state search_states[64];
WEAK thread_control thread_controls[64];
WEAK void search_poll(int) {}
WEAK bool score_is_mate(int v) {
    return v < -29744 || v > 29744;
}
WEAK bool recognised_draw(board *, int) {
    return false;
}
WEAK int32_t eval_position(const board *, int32_t, int32_t, int) {
    return 0;
}
WEAK void move_list_sort(move_list *) {}
WEAK void move_list_rank_by_move(move_list *) {}
WEAK void collect_legal_evasions(move_list *list, const board *, const checkers *) {
    list->size = 0;
}
WEAK void collect_evasions(move_list *list, const board *, const checkers *) {
    list->size = 0;
}
WEAK void collect_captures(move_list *list, const board *) {
    list->size = 0;
}
WEAK void collect_quiet_moves(move_list *list, const board *) {
    list->size = 0;
}
WEAK void collect_quiet_checks(move_list *list, const board *) {
    list->size = 0;
}
WEAK bool move_pseudo_is_legal(uint16_t, board *) {
    return true;
}
WEAK bool move_is_playable(uint16_t, board *) {
    return false;
}
WEAK bool move_is_playable_quiet(uint16_t, board *) {
    return false;
}
WEAK bool move_checks_king(uint16_t, board *) {
    return false;
}
WEAK bool move_takes(uint16_t m, const board *b) {
    return (m & 0xC000) == 0xC000 || b->cell[move_to(m)] != EMPTY;
}
WEAK bool move_is_forcing(uint16_t m, const board *b) {
    return (m & 0x8000) || b->cell[move_to(m)] != EMPTY;
}
WEAK bool move_is_minor_promotion(uint16_t m) {
    return (m & 0xC000) == 0x8000 && (m & 0xF000) != 0xB000;
}
WEAK int move_victim(uint16_t m, const board *b) {
    return b->cell[move_to(m)];
}
WEAK bool side_is_mated(board *) {
    return false;
}
WEAK int exchange_eval(uint16_t, const board *) {
    return 0;
}
WEAK int32_t exchange_value[256];
