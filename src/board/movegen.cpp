// Move generation for the side to move, and the move_list operations.
#include "board/movegen.h"

#include <initializer_list>

#include "board/legality.h"
#include "board/make_move.h"

namespace {

// Rows seen from the mover's side (square_relative_row).
constexpr int SECOND_RANK = 5;
constexpr int FOURTH_RANK = 7;
constexpr int SEVENTH_RANK = 10;

inline move plain(int from, int to) {
    return static_cast<move>((square_to_64[from] << 6) | square_to_64[to]);
}

// A pawn move onto a back-rank square becomes four promotions: queen, knight, rook, bishop.
inline int add_pawn_move(move *out, int n, int from, int to) {
    move m = plain(from, to);
    if (back_rank[to]) {
        out[n++] = m | MOVE_PROMOTION | MOVE_PROMOTE_QUEEN;
        out[n++] = m | MOVE_PROMOTION | MOVE_PROMOTE_KNIGHT;
        out[n++] = m | MOVE_PROMOTION | MOVE_PROMOTE_ROOK;
        out[n++] = m | MOVE_PROMOTION | MOVE_PROMOTE_BISHOP;
    } else {
        out[n++] = m;
    }
    return n;
}

// Castling moves allowed by the rights, the empty squares between king and rook and
// the square the king crosses; king side first. The king's own square and its
// destination are left to the callers (only used when not in check; the
// destination is tested like any king move).
inline int add_castling(move *out, int n, const board *b) {
    int rights = b->castling;
    if (b->side_to_move == WHITE) {
        if ((rights & CASTLE_WHITE_KING) && b->cell[SQ_F1] == EMPTY && b->cell[SQ_G1] == EMPTY &&
            !square_attacked_by(b, SQ_F1, BLACK))
            out[n++] = plain(SQ_E1, SQ_G1) | MOVE_CASTLE;
        if ((rights & CASTLE_WHITE_QUEEN) && b->cell[SQ_D1] == EMPTY && b->cell[SQ_C1] == EMPTY &&
            b->cell[SQ_B1] == EMPTY && !square_attacked_by(b, SQ_D1, BLACK))
            out[n++] = plain(SQ_E1, SQ_C1) | MOVE_CASTLE;
    } else {
        if ((rights & CASTLE_BLACK_KING) && b->cell[SQ_F8] == EMPTY && b->cell[SQ_G8] == EMPTY &&
            !square_attacked_by(b, SQ_F8, WHITE))
            out[n++] = plain(SQ_E8, SQ_G8) | MOVE_CASTLE;
        if ((rights & CASTLE_BLACK_QUEEN) && b->cell[SQ_D8] == EMPTY && b->cell[SQ_C8] == EMPTY &&
            b->cell[SQ_B8] == EMPTY && !square_attacked_by(b, SQ_D8, WHITE))
            out[n++] = plain(SQ_E8, SQ_C8) | MOVE_CASTLE;
    }
    return n;
}

inline int add_en_passant(move *out, int n, const board *b) {
    int e = b->en_passant;
    if (!e) return n;
    int c = b->side_to_move, s = pawn_step[c];
    if (b->cell[e - s + 1] == pawn_code[c]) out[n++] = plain(e - s + 1, e) | MOVE_EN_PASSANT;
    if (b->cell[e - s - 1] == pawn_code[c]) out[n++] = plain(e - s - 1, e) | MOVE_EN_PASSANT;
    return n;
}

// The three evasion generators share one body: PSEUDO lists every reply the
// rules below allow, LEGAL adds the attack test on king moves and the pin test,
// EXISTS is LEGAL answering 1 at the first move found.
enum evasion_mode { PSEUDO, LEGAL, EXISTS };

template <evasion_mode MODE> int evasions(move *out, const board *b, const checkers *r) {
    constexpr bool legal = MODE != PSEUDO;
    // EXISTS stops after the first addition, which writes four promotions at most.
    move scratch[4];
    if constexpr (MODE == EXISTS) out = scratch;
    int n = 0;
// In the EXISTS form the first move found answers.
#define EVASION_ADDED()                                                                                      \
    do {                                                                                                     \
        if constexpr (MODE == EXISTS) {                                                                      \
            if (n) return 1;                                                                                 \
        }                                                                                                    \
    } while (0)

    int c = b->side_to_move, o = c ^ 1, enemy = o + 1;
    int k = b->piece_list[c][0];

    // King moves. A step straight away from a checking slider stays on its line,
    // which the attack test cannot see while the king still blocks it. Every
    // checker is looked at: a position set up from FEN may hold more than two.
    for (const int32_t *st = piece_steps[b->cell[k]]; *st; st++) {
        int step = *st, t = k + step;
        int x = b->cell[t];
        if (x != EMPTY && !(x & enemy)) continue;
        bool along_line = false;
        for (int i = 0; i < r->count; i++)
            if (step + r->step[i] == 0) along_line = true;
        if (along_line) continue;
        if (legal && square_attacked_by(b, t, o)) continue;
        out[n++] = plain(k, t);
        EVASION_ADDED();
    }
    if (r->count >= 2) return n;

    int q = r->square[0], s = pawn_step[c], own_pawn = pawn_code[c];
    auto free_to_move = [&](int from) { return !legal || !blocks_king_line(b, from, c); };

    // Pawns capturing the checker, lower column first.
    for (int from : {q - s + 1, q - s - 1}) {
        if (b->cell[from] == own_pawn && free_to_move(from)) {
            n = add_pawn_move(out, n, from, q);
            EVASION_ADDED();
        }
    }
    // En passant, when the checker is the pawn that has just advanced two squares.
    // The legal forms also check the capture itself: removing both pawns can open
    // a line onto the king in positions set up from FEN.
    int e = b->en_passant;
    if (e && q == (e ^ 0x10)) {
        for (int from : {e - s + 1, e - s - 1}) {
            if (b->cell[from] == own_pawn && free_to_move(from) &&
                (!legal || en_passant_is_legal(b, from, e))) {
                out[n++] = plain(from, e) | MOVE_EN_PASSANT;
                EVASION_ADDED();
            }
        }
    }
    // Pieces capturing the checker.
    for (const int32_t *p = b->piece_list[c] + 1; *p; p++) {
        int from = *p;
        if ((b->cell[from] & delta_mask[q - from + DELTA_OFFSET]) && path_is_clear(b, from, q) &&
            free_to_move(from)) {
            out[n++] = plain(from, q);
            EVASION_ADDED();
        }
    }
    // Interpositions on the line of a checking slider, nearest the king first.
    int line = r->step[0];
    if (line) {
        for (int t = k + line; t != q; t += line) {
            int behind = t - s;
            if (b->cell[behind] == own_pawn) {
                if (free_to_move(behind)) {
                    n = add_pawn_move(out, n, behind, t);
                    EVASION_ADDED();
                }
            } else if (b->cell[behind] == EMPTY && square_relative_row(t, c) == FOURTH_RANK &&
                       b->cell[behind - s] == own_pawn && free_to_move(behind - s)) {
                out[n++] = plain(behind - s, t);
                EVASION_ADDED();
            }
            for (const int32_t *p = b->piece_list[c] + 1; *p; p++) {
                int from = *p;
                if ((b->cell[from] & delta_mask[t - from + DELTA_OFFSET]) && path_is_clear(b, from, t) &&
                    free_to_move(from)) {
                    out[n++] = plain(from, t);
                    EVASION_ADDED();
                }
            }
        }
    }
#undef EVASION_ADDED
    return n;
}

} // namespace

void collect_moves(move_list *list, const board *b) {
    move *out = list->move;
    int n = 0;
    int c = b->side_to_move, enemy = (c ^ 1) + 1;
    const int32_t *cell = b->cell;

    for (const int32_t *p = b->piece_list[c]; *p; p++) {
        int from = *p, x = cell[from];
        const int32_t *st = piece_steps[x];
        if (x & FLAG_SLIDER) {
            for (; *st; st++) {
                int t = from + *st;
                while (cell[t] == EMPTY) {
                    out[n++] = plain(from, t);
                    t += *st;
                }
                if (cell[t] & enemy) out[n++] = plain(from, t);
            }
        } else {
            for (; *st; st++) {
                int t = from + *st;
                if (cell[t] == EMPTY || (cell[t] & enemy)) out[n++] = plain(from, t);
            }
        }
    }

    int s = pawn_step[c];
    for (const int32_t *p = b->pawn_list[c]; *p; p++) {
        int from = *p, t = from + s;
        if (cell[t - 1] & enemy) n = add_pawn_move(out, n, from, t - 1);
        if (cell[t + 1] & enemy) n = add_pawn_move(out, n, from, t + 1);
        if (cell[t] == EMPTY) {
            n = add_pawn_move(out, n, from, t);
            if (square_relative_row(from, c) == SECOND_RANK && cell[t + s] == EMPTY)
                out[n++] = plain(from, t + s);
        }
    }
    n = add_en_passant(out, n, b);
    n = add_castling(out, n, b);
    list->size = n;
}

void collect_captures(move_list *list, const board *b) {
    move *out = list->move;
    int n = 0;
    int c = b->side_to_move, enemy = (c ^ 1) + 1;
    const int32_t *cell = b->cell;

    for (const int32_t *p = b->piece_list[c]; *p; p++) {
        int from = *p, x = cell[from];
        const int32_t *st = piece_steps[x];
        if (x & FLAG_SLIDER) {
            for (; *st; st++) {
                int t = from + *st;
                while (cell[t] == EMPTY) t += *st;
                if (cell[t] & enemy) out[n++] = plain(from, t);
            }
        } else {
            for (; *st; st++) {
                int t = from + *st;
                if (cell[t] & enemy) out[n++] = plain(from, t);
            }
        }
    }

    int s = pawn_step[c];
    for (const int32_t *p = b->pawn_list[c]; *p; p++) {
        int from = *p, t = from + s;
        if (cell[t - 1] & enemy) n = add_pawn_move(out, n, from, t - 1);
        if (cell[t + 1] & enemy) n = add_pawn_move(out, n, from, t + 1);
        if (square_relative_row(from, c) == SEVENTH_RANK && cell[t] == EMPTY)
            n = add_pawn_move(out, n, from, t);
    }
    n = add_en_passant(out, n, b);
    list->size = n;
}

void collect_quiet_moves(move_list *list, const board *b) {
    move *out = list->move;
    int n = 0;
    int c = b->side_to_move;
    const int32_t *cell = b->cell;

    for (const int32_t *p = b->piece_list[c]; *p; p++) {
        int from = *p, x = cell[from];
        const int32_t *st = piece_steps[x];
        if (x & FLAG_SLIDER) {
            for (; *st; st++)
                for (int t = from + *st; cell[t] == EMPTY; t += *st) out[n++] = plain(from, t);
        } else {
            for (; *st; st++)
                if (cell[from + *st] == EMPTY) out[n++] = plain(from, from + *st);
        }
    }

    int s = pawn_step[c];
    for (const int32_t *p = b->pawn_list[c]; *p; p++) {
        int from = *p, t = from + s;
        if (square_relative_row(from, c) == SEVENTH_RANK || cell[t] != EMPTY) continue;
        out[n++] = plain(from, t);
        if (square_relative_row(from, c) == SECOND_RANK && cell[t + s] == EMPTY)
            out[n++] = plain(from, t + s);
    }
    n = add_castling(out, n, b);
    list->size = n;
}

void collect_quiet_checks(move_list *list, board *b) {
    move *out = list->move;
    int n = 0;
    int c = b->side_to_move, o = c ^ 1, own = c + 1;
    const int32_t *cell = b->cell;
    int k = b->piece_list[o][0], s = pawn_step[c];

    // Own men standing between one of our sliders and the enemy king; one per
    // line through the king at most, so eight at most.
    int candidate[8];
    int candidates = 0;
    for (const int32_t *p = b->piece_list[c] + 1; *p; p++) {
        int from = *p;
        if (!(cell[from] & delta_mask[k - from + DELTA_OFFSET])) continue;
        int line = delta_line_step[k - from + DELTA_OFFSET];
        if (!line) continue;
        int t = from + line;
        while (cell[t] == EMPTY) t += line;
        if (!(cell[t] & own)) continue;
        int u = t + line;
        while (cell[u] == EMPTY) u += line;
        if (u == k) candidate[candidates++] = t;
    }

    // Discovered checks: the candidate leaves the line (sliders move freely).
    for (int i = 0; i < candidates; i++) {
        int d = candidate[i], x = cell[d];
        int line = delta_line_step[d - k + DELTA_OFFSET];
        if (piece_is_pawn(x)) {
            if (square_relative_row(d, c) != SEVENTH_RANK && cell[d + s] == EMPTY &&
                delta_line_step[d + s - k + DELTA_OFFSET] != line) {
                out[n++] = plain(d, d + s);
                if (square_relative_row(d, c) == SECOND_RANK && cell[d + 2 * s] == EMPTY)
                    out[n++] = plain(d, d + 2 * s);
            }
        } else if (x & FLAG_SLIDER) {
            for (const int32_t *st = piece_steps[x]; *st; st++)
                for (int t = d + *st; cell[t] == EMPTY; t += *st) out[n++] = plain(d, t);
        } else if (x & FLAG_KNIGHT) {
            int king_line = delta_line_step[k - d + DELTA_OFFSET];
            for (const int32_t *st = piece_steps[x]; *st; st++) {
                int t = d + *st;
                if (cell[t] == EMPTY && delta_line_step[k - t + DELTA_OFFSET] != king_line)
                    out[n++] = plain(d, t);
            }
        }
        // An own king blocking the line generates nothing here; castling is tried below.
    }

    // Direct checks by pieces that are not candidates.
    for (const int32_t *p = b->piece_list[c] + 1; *p; p++) {
        int from = *p, x = cell[from];
        bool is_candidate = false;
        for (int i = 0; i < candidates; i++)
            if (candidate[i] == from) is_candidate = true;
        if (is_candidate) continue;
        const int32_t *st = piece_steps[x];
        if (x & FLAG_SLIDER) {
            for (; *st; st++)
                for (int t = from + *st; cell[t] == EMPTY; t += *st)
                    if ((x & delta_mask[k - t + DELTA_OFFSET]) && path_is_clear(b, t, k))
                        out[n++] = plain(from, t);
        } else {
            for (; *st; st++) {
                int t = from + *st;
                if (cell[t] == EMPTY && (delta_mask[k - t + DELTA_OFFSET] & FLAG_KNIGHT))
                    out[n++] = plain(from, t);
            }
        }
    }

    // Direct checks by pawn pushes onto the two squares from which a pawn attacks the king.
    for (int t : {k - s + 1, k - s - 1}) {
        if (cell[t] != EMPTY) continue;
        if (cell[t - s] == pawn_code[c])
            out[n++] = plain(t - s, t);
        else if (cell[t - s] == EMPTY && cell[t - 2 * s] == pawn_code[c] &&
                 square_relative_row(t - 2 * s, c) == SECOND_RANK)
            out[n++] = plain(t - 2 * s, t);
    }

    // Castling moves that give check, found by playing them.
    move castles[2];
    int count = add_castling(castles, 0, b);
    for (int i = 0; i < count; i++) {
        undo_info undo;
        board_play_move(b, castles[i], &undo);
        if (square_attacked_by(b, b->piece_list[o][0], c)) out[n++] = castles[i];
        board_take_back(b, castles[i], &undo);
    }
    list->size = n;
}

void collect_legal_evasions(move_list *list, const board *b, const checkers *r) {
    list->size = evasions<LEGAL>(list->move, b, r);
}

void collect_evasions(move_list *list, const board *b, const checkers *r) {
    list->size = evasions<PSEUDO>(list->move, b, r);
}

bool evasion_exists(const board *b, const checkers *r) {
    return evasions<EXISTS>(nullptr, b, r) != 0;
}

void collect_legal_moves(move_list *list, const board *b) {
    checkers r;
    find_king_checkers(&r, b);
    if (r.count) {
        collect_legal_evasions(list, b, &r);
        return;
    }
    collect_moves(list, b);
    move_list_filter(list, b, move_pseudo_is_legal, true);
}

void move_list_copy(move_list *dst, const move_list *src) {
    dst->size = src->size;
    for (int i = 0; i < src->size; i++) {
        dst->move[i] = src->move[i];
        dst->value[i] = src->value[i];
    }
}

// Stable insertion sort, highest value first.
void move_list_sort(move_list *list) {
    for (int i = 1; i < list->size; i++) {
        move m = list->move[i];
        int16_t v = list->value[i];
        int j = i;
        while (j > 0 && list->value[j - 1] < v) {
            list->move[j] = list->move[j - 1];
            list->value[j] = list->value[j - 1];
            j--;
        }
        list->move[j] = m;
        list->value[j] = v;
    }
}

bool move_list_contains(const move_list *list, move m) {
    for (int i = 0; i < list->size; i++)
        if (list->move[i] == m) return true;
    return false;
}

void move_list_rank_by_move(move_list *list) {
    for (int i = 0; i < list->size; i++)
        list->value[i] = static_cast<int16_t>(-move_order_code(list->move[i]));
}

void move_list_remove(move_list *list, int index) {
    if (index < 0 || index >= list->size) return;
    for (int i = index + 1; i < list->size; i++) {
        list->move[i - 1] = list->move[i];
        list->value[i - 1] = list->value[i];
    }
    list->size--;
}
