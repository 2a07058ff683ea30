// Attack tables and the attack queries on a board.
#include "board/attack.h"

int32_t delta_mask[DELTA_SIZE];
int32_t delta_step[DELTA_SIZE];
int32_t delta_line_step[DELTA_SIZE];
int32_t step_mask[STEP_SIZE];

namespace {

constexpr int KNIGHT_JUMPS[8] = {-33, -31, -18, -14, 14, 18, 31, 33};
constexpr int DIAGONAL_STEPS[4] = {-17, -15, 15, 17};
constexpr int STRAIGHT_STEPS[4] = {-16, -1, 1, 16};

} // namespace

void attack_tables_init() {
    for (int i = 0; i < DELTA_SIZE; i++) delta_mask[i] = delta_step[i] = delta_line_step[i] = 0;
    for (int i = 0; i < STEP_SIZE; i++) step_mask[i] = 0;

    delta_mask[15 + DELTA_OFFSET] |= FLAG_WHITE_PAWN;
    delta_mask[17 + DELTA_OFFSET] |= FLAG_WHITE_PAWN;
    delta_mask[-15 + DELTA_OFFSET] |= FLAG_BLACK_PAWN;
    delta_mask[-17 + DELTA_OFFSET] |= FLAG_BLACK_PAWN;
    for (int jump : KNIGHT_JUMPS) {
        delta_mask[jump + DELTA_OFFSET] |= FLAG_KNIGHT;
        delta_step[jump + DELTA_OFFSET] = jump;
    }
    for (int pass = 0; pass < 2; pass++) {
        const int *steps = pass == 0 ? DIAGONAL_STEPS : STRAIGHT_STEPS;
        int flag = pass == 0 ? FLAG_DIAGONAL : FLAG_STRAIGHT;
        for (int i = 0; i < 4; i++) {
            int s = steps[i];
            step_mask[s + STEP_OFFSET] = flag;
            delta_mask[s + DELTA_OFFSET] |= FLAG_KING;
            for (int n = 1; n <= 7; n++) {
                delta_mask[n * s + DELTA_OFFSET] |= flag;
                delta_step[n * s + DELTA_OFFSET] = s;
                delta_line_step[n * s + DELTA_OFFSET] = s;
            }
        }
    }
}

bool square_attacked_by(const board *b, int s, int c) {
    int pawn_from = s - pawn_step[c];
    if (b->cell[pawn_from + 1] == pawn_code[c] || b->cell[pawn_from - 1] == pawn_code[c]) return true;
    for (const int32_t *p = b->piece_list[c]; *p; p++) {
        int f = *p;
        if (!(b->cell[f] & delta_mask[s - f + DELTA_OFFSET])) continue;
        int step = delta_step[s - f + DELTA_OFFSET];
        int t = f + step;
        while (t != s && b->cell[t] == EMPTY) t += step;
        if (t == s) return true;
    }
    return false;
}

bool path_is_clear(const board *b, int from, int to) {
    int step = delta_step[to - from + DELTA_OFFSET];
    int t = from + step;
    while (t != to) {
        if (b->cell[t] != EMPTY) return false;
        t += step;
    }
    return true;
}

bool blocks_king_line(const board *b, int s, int c) {
    int k = b->piece_list[c][0];
    int t = delta_line_step[k - s + DELTA_OFFSET];
    if (t == 0) return false;
    int q = s + t;
    while (b->cell[q] == EMPTY) q += t;
    if (q != k) return false;
    q = s - t;
    while (b->cell[q] == EMPTY) q -= t;
    int x = b->cell[q];
    if (!(x & ((c ^ 1) + 1))) return false;
    return (x & step_mask[t + STEP_OFFSET]) != 0;
}

void find_king_checkers(checkers *r, const board *b) {
    int c = b->side_to_move, o = c ^ 1;
    int k = b->piece_list[c][0];
    int n = 0;
    int pawn_from = k - pawn_step[o];
    if (b->cell[pawn_from + 1] == pawn_code[o]) r->square[n] = pawn_from + 1, r->step[n++] = 0;
    if (b->cell[pawn_from - 1] == pawn_code[o]) r->square[n] = pawn_from - 1, r->step[n++] = 0;
    for (const int32_t *p = b->piece_list[o] + 1; *p; p++) {
        int f = *p, x = b->cell[f];
        if (!(x & delta_mask[k - f + DELTA_OFFSET])) continue;
        if (!(x & 0x60)) {
            r->square[n] = f, r->step[n++] = 0;
            continue;
        }
        int step = delta_line_step[k - f + DELTA_OFFSET];
        int t = f + step;
        while (b->cell[t] == EMPTY) t += step;
        if (t == k) r->square[n] = f, r->step[n++] = -step;
    }
    r->count = n;
    r->square[n] = 0;
    r->step[n] = 0;
}
