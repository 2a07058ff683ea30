// The side to move's pins and checkers in one pass, and the en-passant test: what the legal
// generator asks of a position before it lists a move.
#include "board/pins.h"

#include <cassert>
#include <initializer_list>

bool en_passant_is_legal(const board *b, int from, int to) {
    assert(to == b->en_passant && b->cell[from] == pawn_code[b->side_to_move]);
    int c = b->side_to_move, o = c ^ 1;
    int k = b->piece_list[c][0], captured = to ^ 0x10;
    // Enemy pawns other than the captured one.
    int pawn_from = k - pawn_step[o];
    for (int f : {pawn_from + 1, pawn_from - 1})
        if (f != captured && b->cell[f] == pawn_code[o]) return false;
    // Enemy pieces, on the board as it stands after the capture: from and the
    // captured pawn's square empty, to occupied.
    for (const int32_t *p = b->piece_list[o]; *p; p++) {
        int f = *p;
        if (!(b->cell[f] & delta_mask[k - f + DELTA_OFFSET])) continue;
        int step = delta_step[k - f + DELTA_OFFSET];
        int t = f + step;
        while (t != k && t != to && (t == from || t == captured || b->cell[t] == EMPTY)) t += step;
        if (t == k) return false;
    }
    return true;
}

// One pass over the enemy men: from the king towards each slider on its line, the first man met
// is a checker when it is that slider, and pinned when it is ours and the next one is that slider.
// The walks stay (rather than the lines' stops): in the legal generator perft is faster with them.
void pins_and_checks(checkers *r, pin_record *pins, const board *b) {
    const int c = b->side_to_move, o = c ^ 1, own = c + 1;
    const int k = b->piece_list[c][0];
    const int32_t *cell = b->cell;
    int n = 0;
    const int pawn_from = k - pawn_step[o];
    if (cell[pawn_from + 1] == pawn_code[o]) r->square[n] = pawn_from + 1, r->step[n++] = 0;
    if (cell[pawn_from - 1] == pawn_code[o]) r->square[n] = pawn_from - 1, r->step[n++] = 0;
    uint64_t pinned = 0;
    for (const int32_t *p = b->piece_list[o] + 1; *p; p++) {
        const int f = *p, x = cell[f];
        if (!(x & delta_mask[k - f + DELTA_OFFSET])) continue;
        if (!(x & FLAG_SLIDER)) {
            r->square[n] = f, r->step[n++] = 0;
            continue;
        }
        const int step = delta_line_step[f - k + DELTA_OFFSET];
        int q = k + step;
        while (cell[q] == EMPTY) q += step;
        if (q == f) {
            r->square[n] = f, r->step[n++] = step;
            continue;
        }
        if (!(cell[q] & own)) continue;
        int u = q + step;
        while (cell[u] == EMPTY) u += step;
        if (u == f) pinned |= uint64_t{1} << square_to_64[q];
    }
    r->count = n;
    r->square[n] = 0;
    r->step[n] = 0;
    pins->pinned = pinned;
    pins->king = k;
    pins->king64 = square_to_64[k];
}
