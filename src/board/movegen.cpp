// Move generation for the side to move, and the move_list operations.
#include "board/movegen.h"

#include <bit>
#include <cassert>
#include <initializer_list>

#include "board/pins.h"
#include "board/lines.h"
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

int add_castling_960(move *out, int n, const board *b);

// Castling moves allowed by the rights, the empty squares between king and rook and
// the square the king crosses; king side first. The king's own square and its
// destination are left to the callers (only used when not in check; the
// destination is tested like any king move). Chess960 has a generator of its own.
inline int add_castling(move *out, int n, const board *b) {
    if (b->chess960) return add_castling_960(out, n, b);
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

// Chess960 castling, king side first, encoded as the king taking its rook: every square between
// the king and its destination and between the rook and its destination empty but for those two,
// and no square from the king's start to its destination attacked (the start only when the
// caller has not tested check). The destination is tested here on the board as it will be: a
// rook leaving the b-file may open the rank onto c from a.
int add_castling_960(move *out, int n, const board *b) {
    const int c = b->side_to_move, o = c ^ 1;
    const int king = b->castle_king_from[c];
    for (int queen_side = 0; queen_side <= 1; queen_side++) {
        const int index = castle_index(c, queen_side != 0);
        if (!(b->castling & (1 << index))) continue;
        const int rook = b->castle_rook_from[index];
        const int rank_start = (king & 0xF0) + 4;
        const int king_to = rank_start + (queen_side ? 2 : 6), rook_to = rank_start + (queen_side ? 3 : 5);
        int low = king, high = king;
        for (int sq : {king_to, rook, rook_to}) low = sq < low ? sq : low, high = sq > high ? sq : high;
        bool free = true;
        for (int sq = low; sq <= high && free; sq++)
            if (sq != king && sq != rook && b->cell[sq] != EMPTY) free = false;
        if (!free) continue;
        const int step = king_to > king ? 1 : -1;
        for (int sq = king; free; sq += step) {
            if (square_attacked_by(b, sq, o)) free = false;
            if (sq == king_to) break;
        }
        if (!free) continue;
        // Outward from the destination, past the squares the two men leave, to an enemy rook or queen.
        const int out_step = queen_side ? -1 : 1;
        int t = king_to + out_step;
        while (t == king || t == rook || b->cell[t] == EMPTY) t += out_step;
        if ((b->cell[t] & FLAG_STRAIGHT) && (b->cell[t] & (o + 1))) continue;
        out[n++] = plain(king, rook) | MOVE_CASTLE;
    }
    return n;
}

// The enemy men near the side to move's king (near_attackers), found at the first call; near[0]
// is -1 until then.
inline const int32_t *near_men(int32_t *near, const board *b) {
    if (near[0] < 0) near_attackers(near, b, b->piece_list[b->side_to_move][0], b->side_to_move ^ 1);
    return near;
}

// add_castling without chess960, filtered by the destination's attack test, for the king on its
// start square: each square tested is near it, so only the men near_attackers found are read.
inline int add_castling_legal(move *out, int n, const board *b, int32_t *near) {
    const int c = b->side_to_move, o = c ^ 1, rights = b->castling;
    const int32_t *cell = b->cell;
    const int king = c == WHITE ? SQ_E1 : SQ_E8;
    if ((rights & (c == WHITE ? CASTLE_WHITE_KING : CASTLE_BLACK_KING)) && cell[king + 1] == EMPTY &&
        cell[king + 2] == EMPTY && !square_attacked_by_near(b, king + 1, o, near_men(near, b)) &&
        !square_attacked_by_near(b, king + 2, o, near))
        out[n++] = plain(king, king + 2) | MOVE_CASTLE;
    if ((rights & (c == WHITE ? CASTLE_WHITE_QUEEN : CASTLE_BLACK_QUEEN)) && cell[king - 1] == EMPTY &&
        cell[king - 2] == EMPTY && cell[king - 3] == EMPTY &&
        !square_attacked_by_near(b, king - 1, o, near_men(near, b)) &&
        !square_attacked_by_near(b, king - 2, o, near))
        out[n++] = plain(king, king - 2) | MOVE_CASTLE;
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
// EXISTS is LEGAL answering 1 at the first move found. Each step below returns
// the new count, and in the EXISTS form stops at its first addition.
enum evasion_mode { PSEUDO, LEGAL, EXISTS };

template <evasion_mode MODE> inline bool found_one(int n) {
    return MODE == EXISTS && n != 0;
}

// Whether the man on from may leave its square: the legal forms test the pin.
template <evasion_mode MODE> inline bool free_to_move(const board *b, int from) {
    return MODE == PSEUDO || !blocks_king_line(b, from, b->side_to_move);
}

// King moves. A step straight away from a checking slider stays on its line,
// which the attack test cannot see while the king still blocks it. Every
// checker is looked at: a position set up from FEN may hold more than two.
template <evasion_mode MODE> inline int king_evasions(move *out, int n, const board *b, const checkers *r) {
    int32_t near[CHECKERS_CAPACITY + 1];
    near[0] = -1; // found at the first step tested
    const int o = b->side_to_move ^ 1, enemy = o + 1;
    const int k = b->piece_list[b->side_to_move][0];
    for (const int32_t *st = piece_steps[b->cell[k]]; *st; st++) {
        int step = *st, t = k + step;
        int x = b->cell[t];
        if (x != EMPTY && !(x & enemy)) continue;
        bool along_line = false;
        for (int i = 0; i < r->count; i++)
            if (step + r->step[i] == 0) along_line = true;
        if (along_line) continue;
        if (MODE != PSEUDO && square_attacked_by_near(b, t, o, near_men(near, b))) continue;
        out[n++] = plain(k, t);
        if (found_one<MODE>(n)) return n;
    }
    return n;
}

// The moves of the side to move's pieces other than the king onto the square t: a capture of the
// checker or an interposition.
template <evasion_mode MODE> inline int piece_moves_onto(move *out, int n, const board *b, int t) {
    for (const int32_t *p = b->piece_list[b->side_to_move] + 1; *p; p++) {
        const int from = *p;
        if ((b->cell[from] & delta_mask[t - from + DELTA_OFFSET]) && path_is_clear(b, from, t) &&
            free_to_move<MODE>(b, from)) {
            out[n++] = plain(from, t);
            if (found_one<MODE>(n)) return n;
        }
    }
    return n;
}

// Captures of the single checker on q: by pawns (lower column first), en
// passant, then by pieces.
template <evasion_mode MODE> inline int checker_captures(move *out, int n, const board *b, int q) {
    const int c = b->side_to_move, s = pawn_step[c], own_pawn = pawn_code[c];
    for (int from : {q - s + 1, q - s - 1}) {
        if (b->cell[from] == own_pawn && free_to_move<MODE>(b, from)) {
            n = add_pawn_move(out, n, from, q);
            if (found_one<MODE>(n)) return n;
        }
    }
    // En passant, when the checker is the pawn that has just advanced two squares.
    // The legal forms also check the capture itself: removing both pawns can open
    // a line onto the king in positions set up from FEN.
    const int e = b->en_passant;
    if (e && q == (e ^ 0x10)) {
        for (int from : {e - s + 1, e - s - 1}) {
            if (b->cell[from] == own_pawn && free_to_move<MODE>(b, from) &&
                (MODE == PSEUDO || en_passant_is_legal(b, from, e))) {
                out[n++] = plain(from, e) | MOVE_EN_PASSANT;
                if (found_one<MODE>(n)) return n;
            }
        }
    }
    return piece_moves_onto<MODE>(out, n, b, q);
}

// Interpositions on the line of a checking slider on q, nearest the king first.
template <evasion_mode MODE> inline int interpositions(move *out, int n, const board *b, int q, int line) {
    const int c = b->side_to_move, s = pawn_step[c], own_pawn = pawn_code[c];
    for (int t = b->piece_list[c][0] + line; t != q; t += line) {
        int behind = t - s;
        if (b->cell[behind] == own_pawn) {
            if (free_to_move<MODE>(b, behind)) {
                n = add_pawn_move(out, n, behind, t);
                if (found_one<MODE>(n)) return n;
            }
        } else if (b->cell[behind] == EMPTY && square_relative_row(t, c) == FOURTH_RANK &&
                   b->cell[behind - s] == own_pawn && free_to_move<MODE>(b, behind - s)) {
            out[n++] = plain(behind - s, t);
            if (found_one<MODE>(n)) return n;
        }
        n = piece_moves_onto<MODE>(out, n, b, t);
        if (found_one<MODE>(n)) return n;
    }
    return n;
}

template <evasion_mode MODE> int evasions(move *out, const board *b, const checkers *r) {
    assert(r->count > 0); // the side to move is in check
    // EXISTS stops after the first addition, which writes four promotions at most.
    move scratch[4];
    if constexpr (MODE == EXISTS) out = scratch;

    int n = king_evasions<MODE>(out, 0, b, r);
    if (found_one<MODE>(n)) return 1;
    if (r->count >= 2) return n;

    n = checker_captures<MODE>(out, n, b, r->square[0]);
    if (found_one<MODE>(n)) return 1;
    if (r->step[0]) n = interpositions<MODE>(out, n, b, r->square[0], r->step[0]);
    if (found_one<MODE>(n)) return 1;
    return n;
}

} // namespace

namespace {

// Keeps, in order, the moves out[first..n) of a pinned man on from that stay on its king's line.
inline int keep_on_pin_line(move *out, int first, int n, int k, int from) {
    const int line = delta_line_step[k - from + DELTA_OFFSET];
    int kept = first;
    for (int i = first; i < n; i++)
        if (delta_line_step[k - move_to(out[i]) + DELTA_OFFSET] == line) out[kept++] = out[i];
    return kept;
}

// Which moves a generator lists: all, captures only (onto enemy men) or quiet ones (onto empty
// squares).
enum gen_kind { GEN_ALL, GEN_CAPTURES, GEN_QUIETS };

// The moves of a slider on from along each step in turn (the order of piece_steps), each ray up
// to and with an enemy man; from_bits is from's part of the move. Captures read each ray's stop
// from the line occupancy, and every stop's move is written but counted only when it takes.
template <gen_kind KIND, int... STEPS>
[[gnu::always_inline]] inline int slides(move *out, int n, const board *b, int from, int from_bits,
                                         int enemy) {
    const int32_t *cell = b->cell;
    const auto ray = [&](int step) {
        if constexpr (KIND == GEN_CAPTURES) {
            const int t = board_line_stop(b, from, step);
            out[n] = static_cast<move>(from_bits | square_to_64[t]);
            n += (cell[t] & enemy) != 0;
        } else {
            int t = from + step;
            while (cell[t] == EMPTY) {
                out[n++] = static_cast<move>(from_bits | square_to_64[t]);
                t += step;
            }
            if (KIND != GEN_QUIETS && (cell[t] & enemy))
                out[n++] = static_cast<move>(from_bits | square_to_64[t]);
        }
    };
    (ray(STEPS), ...);
    return n;
}

// The moves of a knight or king on from, one per step onto an empty or enemy square; captures are
// written and counted as in slides.
template <gen_kind KIND, int... STEPS>
[[gnu::always_inline]] inline int jumps(move *out, int n, const int32_t *cell, int from, int from_bits,
                                        int enemy) {
    const auto jump = [&](int step) {
        const int x = cell[from + step];
        if constexpr (KIND == GEN_CAPTURES) {
            out[n] = static_cast<move>(from_bits | square_to_64[from + step]);
            n += (x & enemy) != 0;
        } else if (x == EMPTY || (KIND != GEN_QUIETS && (x & enemy))) {
            out[n++] = static_cast<move>(from_bits | square_to_64[from + step]);
        }
    };
    (jump(STEPS), ...);
    return n;
}

// The moves of the man x on from (no pawn), its steps fixed at compile time by its kind.
template <gen_kind KIND>
[[gnu::always_inline]] inline int piece_moves(move *out, int n, const board *b, int from, int x, int enemy) {
    const int32_t *cell = b->cell;
    const int from_bits = square_to_64[from] << 6;
    if ((x & FLAG_SLIDER) == FLAG_SLIDER)
        return slides<KIND, -17, -16, -15, -1, 1, 15, 16, 17>(out, n, b, from, from_bits, enemy);
    if (x & FLAG_DIAGONAL) return slides<KIND, -17, -15, 15, 17>(out, n, b, from, from_bits, enemy);
    if (x & FLAG_STRAIGHT) return slides<KIND, -16, -1, 1, 16>(out, n, b, from, from_bits, enemy);
    if (x & FLAG_KNIGHT)
        return jumps<KIND, -33, -31, -18, -14, 14, 18, 31, 33>(out, n, cell, from, from_bits, enemy);
    return jumps<KIND, -17, -16, -15, -1, 1, 15, 16, 17>(out, n, cell, from, from_bits, enemy);
}

// Every move of collect_moves in its order; the LEGAL form, for a position not in check, keeps
// only those move_pseudo_is_legal accepts, testing each man's pin once instead of every move.
template <bool LEGAL> int all_moves(move *out, const board *b, const pin_record &pins) {
    int n = 0;
    const int c = b->side_to_move, o = c ^ 1, enemy = o + 1;
    const int32_t *cell = b->cell;
    const int k = b->piece_list[c][0];
    int32_t near[CHECKERS_CAPACITY + 1];
    near[0] = -1; // found at the first king step or castling that needs it

    for (const int32_t *p = b->piece_list[c]; *p; p++) {
        const int from = *p, x = cell[from], first = n;
        if (!(x & FLAG_KING)) {
            n = piece_moves<GEN_ALL>(out, n, b, from, x, enemy);
        } else if (LEGAL) {
            const int from_bits = square_to_64[from] << 6;
            for (const int32_t *st = piece_steps[x]; *st; st++) {
                const int t = from + *st;
                if ((cell[t] == EMPTY || (cell[t] & enemy)) &&
                    !square_attacked_by_near(b, t, o, near_men(near, b)))
                    out[n++] = static_cast<move>(from_bits | square_to_64[t]);
            }
            continue;
        } else {
            n = jumps<GEN_ALL, -17, -16, -15, -1, 1, 15, 16, 17>(out, n, cell, from, square_to_64[from] << 6,
                                                                 enemy);
        }
        if (LEGAL && pins.pinned && ((pins.pinned >> square_to_64[from]) & 1))
            n = keep_on_pin_line(out, first, n, k, from);
    }

    const int s = pawn_step[c], second_row = SECOND_RANK ^ rank_flip[c];
    for (const int32_t *p = b->pawn_list[c]; *p; p++) {
        const int from = *p, t = from + s, first = n;
        if (cell[t - 1] & enemy) n = add_pawn_move(out, n, from, t - 1);
        if (cell[t + 1] & enemy) n = add_pawn_move(out, n, from, t + 1);
        if (cell[t] == EMPTY) {
            n = add_pawn_move(out, n, from, t);
            if ((from >> 4) == second_row && cell[t + s] == EMPTY) out[n++] = plain(from, t + s);
        }
        if (LEGAL && pins.pinned && ((pins.pinned >> square_to_64[from]) & 1))
            n = keep_on_pin_line(out, first, n, k, from);
    }

    int first = n;
    n = add_en_passant(out, n, b);
    if constexpr (LEGAL) {
        int kept = first;
        for (int i = first; i < n; i++)
            if (en_passant_is_legal(b, move_from(out[i]), move_to(out[i]))) out[kept++] = out[i];
        n = kept;
    }
    if (LEGAL && !b->chess960 && k == (c == WHITE ? SQ_E1 : SQ_E8))
        return add_castling_legal(out, n, b, near);
    first = n;
    n = add_castling(out, n, b);
    // Chess960 castling is generated legal; the usual kind's destination is tested here.
    if (LEGAL && !b->chess960) {
        int kept = first;
        for (int i = first; i < n; i++)
            if (!square_attacked_by(b, move_to(out[i]), o)) out[kept++] = out[i];
        n = kept;
    }
    return n;
}

} // namespace

void collect_moves(move_list *list, const board *b) {
    list->size = all_moves<false>(list->move, b, pin_record{});
}

void collect_captures(move_list *list, const board *b) {
    move *out = list->move;
    int n = 0;
    int c = b->side_to_move, enemy = (c ^ 1) + 1;
    const int32_t *cell = b->cell;

    for (const int32_t *p = b->piece_list[c]; *p; p++)
        n = piece_moves<GEN_CAPTURES>(out, n, b, *p, cell[*p], enemy);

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

    for (const int32_t *p = b->piece_list[c]; *p; p++)
        n = piece_moves<GEN_QUIETS>(out, n, b, *p, cell[*p], 0);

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

namespace {

// The steps of collect_quiet_checks; k is the enemy king's square, c the mover.

// Own men standing between one of our sliders and the enemy king; one per
// line through the king at most, so eight at most.
inline int discovery_candidates(int candidate[8], const board *b, int k) {
    const int c = b->side_to_move, own = c + 1;
    const int32_t *cell = b->cell;
    int candidates = 0;
    for (const int32_t *p = b->piece_list[c] + 1; *p; p++) {
        int from = *p;
        if (!(cell[from] & delta_mask[k - from + DELTA_OFFSET])) continue;
        int line = delta_line_step[k - from + DELTA_OFFSET];
        if (!line) continue;
        const int t = board_line_stop(b, from, line);
        if (!(cell[t] & own)) continue;
        if (board_line_stop(b, t, line) == k) candidate[candidates++] = t;
    }
    return candidates;
}

// Discovered checks: the candidate on d leaves the line (sliders move freely).
inline int add_discovered_checks(move *out, int n, const board *b, int k, int d) {
    const int c = b->side_to_move, s = pawn_step[c];
    const int32_t *cell = b->cell;
    const int x = cell[d];
    const int line = delta_line_step[d - k + DELTA_OFFSET];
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
    // An own king blocking the line generates nothing here; castling is tried apart.
    return n;
}

// For a slider's step (index in LINE_STEPS) and the difference k - from: bit j - 1 set when the
// square j steps from `from` lies on a diagonal ([0]) or a straight line ([1]) with k, the squares
// from which the slider would stand on a line with the king.
constexpr int LINE_STEPS[8] = {-17, -16, -15, -1, 1, 15, 16, 17};
struct check_squares {
    uint8_t along[DELTA_SIZE][8][2];
};
constexpr check_squares check_squares_build() {
    check_squares t{};
    for (int d = -DELTA_OFFSET; d <= DELTA_OFFSET; d++)
        for (int i = 0; i < 8; i++)
            for (int j = 1; j <= 7; j++) {
                // The difference 16 * rows + files (each -7 to 7) from the square to the king.
                const int apart = d - j * LINE_STEPS[i];
                const int files = (apart + 7 + 16 * 16) % 16 - 7, rows = (apart - files) / 16;
                if (files > 7 || rows < -7 || rows > 7 || apart == 0) continue;
                const int kind = rows == files || rows == -files ? 0 : rows == 0 || files == 0 ? 1 : -1;
                if (kind >= 0) t.along[d + DELTA_OFFSET][i][kind] |= static_cast<uint8_t>(1 << (j - 1));
            }
    return t;
}
constexpr check_squares CHECK_SQUARES = check_squares_build();

// The direct checks of the slider x on from along LINE_STEPS[I]: of the empty squares before the
// line's stop, those on a line of x's kind with the king and with a clear path to it, nearest first.
template <int I>
[[gnu::always_inline]] inline int slider_checks(move *out, int n, const board *b, int k, int from, int x) {
    constexpr int STEP = LINE_STEPS[I];
    const uint8_t *along = CHECK_SQUARES.along[k - from + DELTA_OFFSET][I];
    unsigned squares = ((x & FLAG_DIAGONAL) ? along[0] : 0u) | ((x & FLAG_STRAIGHT) ? along[1] : 0u);
    const line_reach r = board_line_reach(b, from, line_orientation_of(STEP));
    squares &= (1u << ((STEP > 0 ? r.up : r.down) - 1)) - 1;
    for (; squares; squares &= squares - 1) {
        const int t = from + STEP * (std::countr_zero(squares) + 1);
        if (path_is_clear(b, t, k)) out[n++] = plain(from, t);
    }
    return n;
}

// slider_checks along the steps LINE_STEPS[I...] in turn.
template <int... I>
[[gnu::always_inline]] inline int slider_checks_along(move *out, int n, const board *b, int k, int from,
                                                      int x) {
    ((n = slider_checks<I>(out, n, b, k, from, x)), ...);
    return n;
}

// Direct checks by the piece on from (not a candidate), its steps in piece_steps' order.
inline int add_direct_checks(move *out, int n, const board *b, int k, int from) {
    const int32_t *cell = b->cell;
    const int x = cell[from];
    if ((x & FLAG_SLIDER) == FLAG_SLIDER)
        return slider_checks_along<0, 1, 2, 3, 4, 5, 6, 7>(out, n, b, k, from, x);
    if (x & FLAG_DIAGONAL) return slider_checks_along<0, 2, 5, 7>(out, n, b, k, from, x);
    if (x & FLAG_STRAIGHT) return slider_checks_along<1, 3, 4, 6>(out, n, b, k, from, x);
    for (const int32_t *st = piece_steps[x]; *st; st++) {
        int t = from + *st;
        if (cell[t] == EMPTY && (delta_mask[k - t + DELTA_OFFSET] & FLAG_KNIGHT)) out[n++] = plain(from, t);
    }
    return n;
}

// Direct checks by pawn pushes onto the two squares from which a pawn attacks the king.
inline int add_pawn_push_checks(move *out, int n, const board *b, int k) {
    const int c = b->side_to_move, s = pawn_step[c];
    const int32_t *cell = b->cell;
    for (int t : {k - s + 1, k - s - 1}) {
        if (cell[t] != EMPTY) continue;
        if (cell[t - s] == pawn_code[c])
            out[n++] = plain(t - s, t);
        else if (cell[t - s] == EMPTY && cell[t - 2 * s] == pawn_code[c] &&
                 square_relative_row(t - 2 * s, c) == SECOND_RANK)
            out[n++] = plain(t - 2 * s, t);
    }
    return n;
}

// Castling moves that give check, found by playing them.
inline int add_castling_checks(move *out, int n, board *b) {
    const int c = b->side_to_move, o = c ^ 1;
    move castles[2];
    int count = add_castling(castles, 0, b);
    for (int i = 0; i < count; i++) {
        undo_info undo;
        board_play_move(b, castles[i], &undo);
        if (square_attacked_by(b, b->piece_list[o][0], c)) out[n++] = castles[i];
        board_take_back(b, castles[i], &undo);
    }
    return n;
}

} // namespace

void collect_quiet_checks(move_list *list, board *b) {
    move *out = list->move;
    const int k = b->piece_list[b->side_to_move ^ 1][0];

    int candidate[8];
    const int candidates = discovery_candidates(candidate, b, k);
    int n = 0;
    for (int i = 0; i < candidates; i++) n = add_discovered_checks(out, n, b, k, candidate[i]);

    for (const int32_t *p = b->piece_list[b->side_to_move] + 1; *p; p++) {
        bool is_candidate = false;
        for (int i = 0; i < candidates; i++)
            if (candidate[i] == *p) is_candidate = true;
        if (!is_candidate) n = add_direct_checks(out, n, b, k, *p);
    }

    n = add_pawn_push_checks(out, n, b, k);
    list->size = add_castling_checks(out, n, b);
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
    pin_record pins;
    pins_and_checks(&r, &pins, b);
    if (r.count) {
        collect_legal_evasions(list, b, &r);
        return;
    }
    list->size = all_moves<true>(list->move, b, pins);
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
