// Passed pawns and the endgame scale recogniser. The recogniser's geometric
// tests work in a normalised frame where the pawn's side plays up the board
// on files a to d.
#include "eval/passed.h"

#include <cassert>
#include <initializer_list>

#include "board/attack.h"
#include "board/exchange.h"
#include "board/lines.h"
#include "board/move.h"
#include "eval/king_safety.h"
#include "eval/material.h"
#include "eval/pawn.h"

namespace {

inline int line_step(int difference) {
    return delta_line_step_of(difference);
}

constexpr int COLUMN_A = 4, COLUMN_B = 5, COLUMN_D = 7, COLUMN_H = 11;

// Is there a bishop of colour c on a square of the given square colour?
bool has_bishop_on(const board *b, int c, int colour_of_square) {
    const int bishop = c == WHITE ? WHITE_BISHOP : BLACK_BISHOP;
    for (int i = 1; i < b->piece_count[c]; ++i) {
        const int s = b->piece_list[c][i];
        if (b->cell[s] == bishop && square_colour(s) == colour_of_square) return true;
    }
    return false;
}

// Does a rook or queen of colour c stand first behind the pawn on s? exchange_eval lists it as an
// attacker of t once the pawn has stepped there.
bool rook_behind(const board *b, int c, int s, int t) {
    // kind12 6 + c and 8 + c: colour c's rooks and queens.
    if (b->kind_count[6 + c] + b->kind_count[8 + c] == 0) return false;
    const int q = board_line_stop(b, s, s - t);
    return (b->cell[q] & FLAG_STRAIGHT) && (b->cell[q] & (c + 1));
}

// Could a man of colour c ever take on t in an exchange there: a pawn guarding it, or a piece on
// a line or jump to it, whatever stands between (a slider may join once the men in front of it
// have taken)?
bool may_take_on(const board *b, int c, int t) {
    const int pawn_from = t - pawn_step[c];
    if (b->cell[pawn_from + 1] == pawn_code[c] || b->cell[pawn_from - 1] == pawn_code[c]) return true;
    for (const int32_t *p = b->piece_list[c]; *p; p++)
        if (b->cell[*p] & delta_mask_of(t - *p)) return true;
    return false;
}

// Is colour c's push from s to the empty t safe by exchange_eval (a value >= 0)? Its two plain
// cases are settled here: no enemy man can take (worth 0), or one can and no own man can ever
// take back (worth minus the pawn); the rest is left to the exchange.
bool push_safe(const board *b, int c, int s, int t) {
    const int e = c ^ 1;
    if (!square_attacked_by(b, t, e) && !rook_behind(b, e, s, t)) return true;
    if (!may_take_on(b, c, t)) return false;
    return exchange_eval(move_make(s, t), b) >= 0;
}

} // namespace

int32_t passed_pawn_base(const board *b, int c, int s) {
    assert((c == WHITE || c == BLACK) && b->cell[s] == pawn_code[c]);
    const int e = c ^ 1;
    const int t = s + pawn_step[c];
    const int q = ((11 ^ rank_flip[c]) << 4) | (s & 15);
    const int own_king = b->piece_list[c][0], enemy_king = b->piece_list[e][0];
    if (b->piece_count[e] == 1) {
        bool own_ahead = false;
        for (int x = t;; x += pawn_step[c]) {
            if (b->cell[x] & (c + 1)) own_ahead = true;
            if (x == q) break;
        }
        if (!own_ahead) {
            // A pawn on its second rank runs as if from its third.
            const int from = square_relative_row(s, c) == 5 ? t : s;
            const int d = king_distance(from, q) + (b->side_to_move == e ? 1 : 0);
            if (d < king_distance(enemy_king, q)) return 920;
        }
        const int column = s & 15;
        if (king_distance(own_king, q) <= 1 && king_distance(own_king, s) <= 1 &&
            !((own_king & 15) == column && (column == COLUMN_A || column == COLUMN_H)))
            return 920;
    }
    if (b->cell[t] == EMPTY) {
        if (push_safe(b, c, s, t)) return 180;
    }
    return 120;
}

namespace {

// Kinds that the recogniser tests, with the one-each men they consist of
// (kind12 indexes); used to make sure the board really holds that material.
struct kind_material {
    int kind;
    int men[3];
    int count;
};
constexpr kind_material KIND_MATERIAL[] = {
    {EG_KQvKP, {8, 1}, 2},     {EG_KPvKQ, {0, 9}, 2},     {EG_KRvKP, {6, 1}, 2},
    {EG_KPvKR, {0, 7}, 2},     {EG_KBvKP, {4, 1}, 2},     {EG_KPvKB, {0, 5}, 2},
    {EG_KNvKP, {2, 1}, 2},     {EG_KPvKN, {0, 3}, 2},     {EG_KNPvK, {2, 0}, 2},
    {EG_KvKNP, {3, 1}, 2},     {EG_KRPvKR, {6, 0, 7}, 3}, {EG_KRvKRP, {6, 7, 1}, 3},
    {EG_KBPvKB, {4, 0, 5}, 3}, {EG_KBvKBP, {4, 5, 1}, 3},
};

bool board_has_material(const board *b, int kind) {
    for (const kind_material &k : KIND_MATERIAL) {
        if (k.kind != kind) continue;
        if (b->men_count != 2 + k.count) return false;
        for (int i = 0; i < k.count; ++i)
            if (b->kind_count[k.men[i]] != 1) return false;
        return true;
    }
    return false;
}

// Mask that maps board squares into the frame where first's first pawn runs
// up the board on files a to d.
int normal_mask(const board *b, int first) {
    int mask = 0;
    if (b->pawn_count[first] > 0 && (b->pawn_list[first][0] & 15) >= 8) mask ^= 0x0F;
    if (first == BLACK) mask ^= 0xF0;
    return mask;
}

// Does the bishop stand on the pawn's path, or reach one of its squares along
// a diagonal where only the given king, before that square, can block it?
bool bishop_meets_path(int bishop, int king, int pawn) {
    const int q = (11 << 4) | (pawn & 15);
    for (int x = pawn + 16; x <= q; x += 16) {
        if (bishop == x) return true;
        const int step = line_step(x - bishop);
        if (step != 15 && step != -15 && step != 17 && step != -17) continue;
        bool blocked = false;
        for (int y = bishop + step; y != x; y += step)
            if (y == king) blocked = true;
        if (!blocked) return true;
    }
    return false;
}

bool knight_jump(int a, int b) {
    int files = (a & 15) - (b & 15), ranks = (a >> 4) - (b >> 4);
    if (files < 0) files = -files;
    if (ranks < 0) ranks = -ranks;
    return (files == 1 && ranks == 2) || (files == 2 && ranks == 1);
}

bool queen_against_pawn(int a, int p, int d, int queen, bool w) {
    if (p == square_named("a7")) {
        if (a == square_named("b7") || a == square_named("b8"))
            return king_distance(d, square_named("a8")) > (w ? 4 : 3);
        return king_distance(d, square_named("a8")) > 4 &&
               (a == square_named("a8") ||
                ((a == square_named("c7") || a == square_named("c8")) && queen != square_named("a8"))) &&
               !(w && (queen & 15) != COLUMN_B);
    }
    if (p != square_named("c7")) return false;
    const int s = line_step(p - queen);
    const bool in_line = s != 0 && a == p + s;
    int e;
    if (a == square_named("c8")) {
        e = w ? 5 : 4;
    } else if (a == square_named("b7") || a == square_named("b8")) {
        e = 2 + (w ? 1 : 0) + (in_line ? 1 : 0);
    } else if (a == square_named("d7") || a == square_named("d8")) {
        e = 4 + (in_line ? 1 : 0) - (w ? 0 : 1);
    } else if (a == square_named("a7") || a == square_named("a8")) {
        if (queen == square_named("c8") || (w && (queen & 15) != COLUMN_B)) return false;
        e = 3;
    } else if (a == square_named("e7") || a == square_named("e8")) {
        if (queen == square_named("c8") || (w && (queen & 15) != COLUMN_D)) return false;
        e = 4;
    } else {
        return false;
    }
    return e < king_distance(d, square_named("c8"));
}

bool rook_against_pawn(int a, int p, int d, int rook, bool w) {
    const int q = (11 << 4) | (p & 15);
    const int pa = king_distance(p, a);
    if (pa >= 3) return false;
    if (pa == 2) {
        const int ranks = (p >> 4) - (a >> 4);
        if (ranks > 1 || ranks < -1) return false;
        if (w && (rook & 15) != ((p & 15) + (a & 15)) / 2) return false;
    }
    int h = king_distance(a, q) + king_distance(p, q) + (a == q ? 1 : 0);
    if (a == p + 16) {
        if ((p & 15) == COLUMN_A) return false;
        h += 1;
    }
    if ((rook & 15) != (p & 15) && (rook >> 4) != 11) h -= 1;
    return (w ? h : h - 1) < king_distance(d, q);
}

bool rook_pawn_against_rook(int a, int rook, int p, int d, int defender_rook) {
    const int q = (11 << 4) | (p & 15);
    if (d == q) return (p & 15) < (defender_rook & 15);
    if ((d & 15) == (p & 15) && d > p) return true;
    return rook == q && (p >> 4) == 10 && (d == square_named("g7") || d == square_named("h7")) &&
           (defender_rook & 15) == (p & 15) && king_distance(p, a) >= ((defender_rook >> 4) >= 7 ? 3 : 2);
}

// The endgame test of the material kind; true when both scales become 1.
bool endgame_test(const board *b, int kind) {
    if (!board_has_material(b, kind)) return false;
    // Owner of the pawn: White for the kinds named with P on White's side.
    int owner;
    switch (kind) {
    case EG_KPvKQ:
    case EG_KPvKR:
    case EG_KPvKB:
    case EG_KPvKN:
    case EG_KNPvK:
    case EG_KRPvKR:
    case EG_KBPvKB:
        owner = WHITE;
        break;
    default:
        owner = BLACK;
        break;
    }
    const men_list men = normalise_men(b, owner);
    const int32_t *m = men.square;
    const bool defender_to_move = b->side_to_move != owner;
    switch (kind) {
    case EG_KQvKP:
    case EG_KPvKQ:
        return queen_against_pawn(m[0], m[1], m[2], m[3], defender_to_move);
    case EG_KRvKP:
    case EG_KPvKR:
        return rook_against_pawn(m[0], m[1], m[2], m[3], defender_to_move);
    case EG_KBvKP:
    case EG_KPvKB:
        return bishop_meets_path(m[3], m[2], m[1]);
    case EG_KNvKP:
    case EG_KPvKN: {
        const int p = m[1], knight = m[3];
        int last = (11 << 4) | (p & 15);
        if ((p & 15) == COLUMN_A) last -= 16;
        for (int x = p + 16; x <= last; x += 16)
            if (knight == x || knight_jump(knight, x)) return true;
        return false;
    }
    case EG_KNPvK:
    case EG_KvKNP:
        return m[2] == square_named("a7") && king_distance(m[3], square_named("a8")) <= 1;
    case EG_KRPvKR:
    case EG_KRvKRP:
        return rook_pawn_against_rook(m[0], m[1], m[2], m[3], m[4]);
    case EG_KBPvKB:
    case EG_KBvKBP:
        return square_colour(m[1]) != square_colour(m[4]) && bishop_meets_path(m[4], m[3], m[2]);
    default:
        return false;
    }
}

} // namespace

men_list normalise_men(const board *b, int first_colour) {
    men_list r{};
    const int mask = normal_mask(b, first_colour);
    int n = 0;
    for (int c : {first_colour, first_colour ^ 1}) {
        for (int i = 0; i < b->piece_count[c]; ++i) r.square[n++] = b->piece_list[c][i] ^ mask;
        for (int i = 0; i < b->pawn_count[c]; ++i) r.square[n++] = b->pawn_list[c][i] ^ mask;
    }
    r.square[n] = 0;
    return r;
}

void eval_passed_pawns(const board *b, const pawn_entry *pe, int32_t opening_sum[2], int32_t endgame_sum[2]) {
    for (int c = WHITE; c <= BLACK; ++c) {
        int32_t op = 0, eg = 0;
        // Only the files the entry names: most sides have no passed pawn at all.
        for (unsigned files = pe->passed_files[c]; files != 0; files &= files - 1) {
            const int column = __builtin_ctz(files) + 4;
            const int ranks = b->pawn_rank_bits[c][column];
            if (ranks == 0) continue;        // an entry from another pawn structure
            const int row = last_bit[ranks]; // relative row of the most advanced pawn
            const int s = ((row ^ rank_flip[c]) << 4) | column;
            const int t = s + pawn_step[c];
            op += rank_bonus(10, 70, row);
            const int32_t base = passed_pawn_base(b, c, s);
            eg += 20;
            const int32_t f_value = base + 20 * king_distance(b->piece_list[c ^ 1][0], t) -
                                    5 * king_distance(b->piece_list[c][0], t);
            if (f_value > 0) eg += rank_bonus(0, f_value, row);
        }
        opening_sum[c] = op;
        endgame_sum[c] = eg;
    }
}

void eval_endgame_scales(const board *b, const material_entry *me, const pawn_entry *pe, int32_t scale[2]) {
    // Most materials have nothing to test: one look at both sides' flags and the kind.
    constexpr int SIDE_TESTS = SIDE_BISHOP_PAWNS | SIDE_SINGLE_BISHOP | SIDE_KNIGHT_PAWN;
    if (!((me->side_flags[WHITE] | me->side_flags[BLACK]) & SIDE_TESTS) && me->endgame_kind == EG_NONE)
        return;
    for (int i = WHITE; i <= BLACK; ++i) {
        const int flags = me->side_flags[i];
        if (!(flags & SIDE_TESTS)) continue;
        const int flip = rank_flip[i];
        const int enemy_king = b->piece_list[i ^ 1][0];
        const int single = pe->single_file_square[i]; // relative row * 16 + column, or 0
        const int single_column = single & 15;
        if ((flags & SIDE_BISHOP_PAWNS) && (single_column == COLUMN_A || single_column == COLUMN_H)) {
            const int q = ((11 ^ flip) << 4) | single_column;
            if (king_distance(enemy_king, q) <= 1 && !has_bishop_on(b, i, square_colour(q))) scale[i] = 0;
        }
        if ((flags & SIDE_SINGLE_BISHOP) && single != 0) {
            if ((enemy_king & 15) == single_column && ((enemy_king >> 4) ^ flip) > (single >> 4) &&
                !has_bishop_on(b, i, square_colour(enemy_king)))
                scale[i] = 1;
        }
        if ((flags & SIDE_KNIGHT_PAWN) && b->pawn_count[i] > 0) {
            const int pawn = b->pawn_list[i][0];
            const int pawn_row = (pawn >> 4) ^ flip;
            if ((enemy_king & 15) == (pawn & 15) && ((enemy_king >> 4) ^ flip) > pawn_row && pawn_row <= 9)
                scale[i] = 1;
        }
    }
    if (me->endgame_kind != EG_NONE && endgame_test(b, me->endgame_kind)) scale[WHITE] = scale[BLACK] = 1;
}
