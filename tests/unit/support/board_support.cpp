// Board queries that only the tests ask, over the board module's own queries.
#include "support/board_support.h"

bool position_is_legal(const board *b) {
    int c = b->side_to_move;
    // Entry 0 of a side's piece list is its king, so this asks whether the mover attacks the
    // opposing king.
    return !square_attacked_by(b, b->piece_list[c ^ 1][0], c);
}

bool side_is_stalemated(const board *b) {
    if (side_in_check(b)) return false;
    move_list list;
    collect_moves(&list, b);
    // Collected moves may leave the king in check, so each is tested; an empty list also means
    // stalemate.
    for (int i = 0; i < list.size; i++)
        if (move_pseudo_is_legal(list.move[i], b)) return false;
    return true;
}

void legality_pins(pin_record *r, const board *b) {
    checkers found;
    pins_and_checks(&found, r, b);
}

void move_list_remove(move_list *list, int index) {
    if (index < 0 || index >= list->size) return;
    // Moves and values shift together: removing index 1 of 4 copies 2 to 1, then 3 to 2.
    for (int i = index + 1; i < list->size; i++) {
        list->move[i - 1] = list->move[i];
        list->value[i - 1] = list->value[i];
    }
    list->size--;
}

int square_read_text(const char *text) {
    // The checks short-circuit, so a short text stops at its terminator before any later character
    // is read.
    if (text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8' || text[2] != '\0') return 0;
    return square_named(text);
}
