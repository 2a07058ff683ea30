// Legality, check and capture predicates.
#include "board/legality.h"

#include <cassert>
#include <initializer_list>

#include "board/attack.h"
#include "board/lines.h"
#include "board/make_move.h"
#include "board/movegen.h"

namespace {

// Whether collect_moves lists the move here (castling, promotions, en passant).
bool in_generated_list(move m, const board *b) {
    move_list list;
    collect_moves(&list, b);
    return move_list_contains(&list, m);
}

} // namespace

bool side_in_check(const board *b) {
    int c = b->side_to_move;
    return square_attacked_by(b, b->piece_list[c][0], c ^ 1);
}

bool side_is_mated(const board *b) {
    checkers r;
    find_king_checkers(&r, b);
    return r.count > 0 && !evasion_exists(b, &r);
}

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
void legality_checks_and_pins(checkers *r, pin_record *pins, const board *b) {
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

bool move_pseudo_is_legal(move m, const board *b) {
    int from = move_from(m), to = move_to(m);
    int c = b->side_to_move;
    if (move_kind(m) == MOVE_EN_PASSANT) return en_passant_is_legal(b, from, to);
    if (b->cell[from] & FLAG_KING) {
        // A chess960 castling is generated legal; its `to` is the rook's square.
        if (move_kind(m) == MOVE_CASTLE && b->chess960) return true;
        return !square_attacked_by(b, to, c ^ 1);
    }
    if (!blocks_king_line(b, from, c)) return true;
    int k = b->piece_list[c][0];
    return delta_line_step[k - to + DELTA_OFFSET] == delta_line_step[k - from + DELTA_OFFSET];
}

bool move_is_playable(move m, const board *b) {
    int kind = move_kind(m);
    if (kind != 0) return in_generated_list(m, b);
    // A plain move carries no promotion bits; any other value is no move at all.
    if (m & 0x3000) return false;
    int from = move_from(m), to = move_to(m);
    int c = b->side_to_move, own = c + 1;
    int x = b->cell[from];
    if (!(x & own) || (b->cell[to] & own)) return false;
    if (piece_is_pawn(x)) {
        if (back_rank[to]) return false;
        int s = pawn_step[c], d = to - from;
        if (b->cell[to] == EMPTY)
            return d == s || (d == 2 * s && square_relative_row(from, c) == 5 && b->cell[from + s] == EMPTY);
        return d == s - 1 || d == s + 1;
    }
    return (x & delta_mask[to - from + DELTA_OFFSET]) && path_is_clear(b, from, to);
}

bool move_is_playable_quiet(move m, const board *b) {
    int kind = move_kind(m);
    if (kind == MOVE_CASTLE) return in_generated_list(m, b);
    if (kind != 0 || (m & 0x3000)) return false;
    int from = move_from(m), to = move_to(m);
    int c = b->side_to_move, own = c + 1;
    int x = b->cell[from];
    if (!(x & own) || b->cell[to] != EMPTY) return false;
    if (piece_is_pawn(x)) {
        if (back_rank[to]) return false;
        int s = pawn_step[c], d = to - from;
        return d == s || (d == 2 * s && square_relative_row(from, c) == 5 && b->cell[from + s] == EMPTY);
    }
    return (x & delta_mask[to - from + DELTA_OFFSET]) && path_is_clear(b, from, to);
}

bool move_checks_king(move m, board *b) {
    int c = b->side_to_move, o = c ^ 1;
    if (move_kind(m) != 0) {
        undo_info undo;
        board_play_move(b, m, &undo);
        bool check = square_attacked_by(b, b->piece_list[o][0], c);
        board_take_back(b, m, &undo);
        return check;
    }
    int from = move_from(m), to = move_to(m);
    int k = b->piece_list[o][0];
    if ((b->cell[from] & delta_mask[k - to + DELTA_OFFSET]) && path_is_clear(b, to, k)) return true;
    return blocks_king_line(b, from, o) &&
           delta_line_step[k - to + DELTA_OFFSET] != delta_line_step[k - from + DELTA_OFFSET];
}

// A castling takes nothing (in chess960 its to-square holds the own rook).
bool move_takes(move m, const board *b) {
    return move_kind(m) == MOVE_EN_PASSANT || (move_kind(m) != MOVE_CASTLE && b->cell[move_to(m)] != EMPTY);
}

bool move_is_forcing(move m, const board *b) {
    return (m & 0x8000) || (move_kind(m) != MOVE_CASTLE && b->cell[move_to(m)] != EMPTY);
}

bool move_is_minor_promotion(move m) {
    return move_kind(m) == MOVE_PROMOTION && (m & 0xF000) != 0xB000;
}

int move_victim(move m, const board *b) {
    if (move_kind(m) == MOVE_EN_PASSANT) return b->cell[move_from(m)] ^ 15;
    if (move_kind(m) == MOVE_CASTLE) return EMPTY;
    return b->cell[move_to(m)];
}
