// The placements that the king-zone lists count on one side of the board and not on the other.
#include "support/eval_support.h"

bool king_zone_asymmetric(const board *b) {
    for (int c = WHITE; c <= BLACK; ++c) {
        const int king = b->piece_list[c][0];
        const int queen = c == WHITE ? BLACK_QUEEN : WHITE_QUEEN;
        const int row = king >> 4, column = king & 15;
        if ((row == 11 || row == 4) && b->cell[king + 1] == queen) return true;
        if (column == 11 && (b->cell[king + 16] == queen || b->cell[king - 16] == queen)) return true;
    }
    return false;
}
