// Board queries that only the tests ask: the attack tables read by difference and step, whole
// position predicates (the side not to move is not in check, stalemate), the pins alone, legality
// through the pins, removing and filtering list entries, and square names read back.
#pragma once

#include <cstdint>

#include "board/attack.h"
#include "board/board.h"
#include "board/pins.h"
#include "board/rules.h"
#include "board/move.h"
#include "board/movegen.h"

inline int32_t delta_step_of(int diff) {
    return delta_step[diff + DELTA_OFFSET];
}
inline int32_t step_mask_of(int step) {
    return step_mask[step + STEP_OFFSET];
}

// The side not to move is not in check.
bool position_is_legal(const board *b);
// The side to move is not in check and has no legal move.
bool side_is_stalemated(const board *b);

// The pins of pins_and_checks without its checkers.
void legality_pins(pin_record *r, const board *b);

// move_pseudo_is_legal(m, b), with the pins of b found beforehand by legality_pins.
inline bool move_legal_with_pins(move m, const board *b, const pin_record *pins) {
    const int from64 = (m >> 6) & 63;
    if (from64 != pins->king64 && move_kind(m) != MOVE_EN_PASSANT) {
        if (!((pins->pinned >> from64) & 1)) return true;
        // A pinned man stays on its line: the same step from the king leads to both squares.
        const int k = pins->king;
        return delta_line_step[k - move_to(m) + DELTA_OFFSET] ==
               delta_line_step[k - move_from(m) + DELTA_OFFSET];
    }
    if (move_kind(m) == MOVE_EN_PASSANT) return en_passant_is_legal(b, move_from(m), move_to(m));
    // A chess960 castling is generated legal; its `to` is the rook's square.
    if (move_kind(m) == MOVE_CASTLE && b->chess960) return true;
    return !square_attacked_by(b, move_to(m), b->side_to_move ^ 1);
}

// Removes entry index (and its value), keeping the order of the rest; an index outside the list
// changes nothing.
void move_list_remove(move_list *list, int index);
// Keeps, in order and with their values, the moves m for which predicate(m, b) == wanted. The
// board may be mutable for predicates that play moves (move_checks_king).
template <typename Board, typename Predicate>
void move_list_filter(move_list *list, Board *b, Predicate predicate, bool wanted) {
    int n = 0;
    for (int i = 0; i < list->size; i++) {
        if (predicate(list->move[i], b) != wanted) continue;
        list->move[n] = list->move[i];
        list->value[n++] = list->value[i];
    }
    list->size = n;
}

// The square of a name such as "e4" (a file letter, a rank digit and nothing after them), else 0.
int square_read_text(const char *text);
