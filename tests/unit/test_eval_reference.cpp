// The passed-pawn sums and base values, the pawn entry, the endgame kind and the endgame scales
// against plain reference routines written here (the straightforward form of each computation),
// over the positions of tests/data/perft.txt and perft960.txt, those reached from them by random
// play that favours captures, and small endings with their men on random squares.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/exchange.h"
#include "board/movegen.h"
#include "eval/passed.h"
#include "eval/weights.h"
#include "eval_terms_setup.h"
#include "perft_positions.h"

namespace {

// ---- Passed pawns, the plain way: every file tested, the push always given to the exchange.

int32_t reference_base(const board *b, int c, int s) {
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
            const int from = square_relative_row(s, c) == 5 ? t : s;
            const int d = king_distance(from, q) + (b->side_to_move == e ? 1 : 0);
            if (d < king_distance(enemy_king, q)) return 920;
        }
        const int column = s & 15;
        if (king_distance(own_king, q) <= 1 && king_distance(own_king, s) <= 1 &&
            !((own_king & 15) == column && (column == 4 || column == 11)))
            return 920;
    }
    if (b->cell[t] == EMPTY && exchange_eval(move_make(s, t), b) >= 0) return 180;
    return 120;
}

void reference_passed(const board *b, const pawn_entry *pe, int32_t op_sum[2], int32_t eg_sum[2]) {
    for (int c = WHITE; c <= BLACK; ++c) {
        const int e = c ^ 1, flip = rank_flip[c];
        const int own_king = b->piece_list[c][0], enemy_king = b->piece_list[e][0];
        int32_t op = 0, eg = 0;
        for (int f = 0; f < 8; ++f) {
            if (!(pe->passed_files[c] & (1 << f))) continue;
            const int column = f + 4;
            const int ranks = b->pawn_rank_bits[c][column];
            if (ranks == 0) continue;
            const int row = last_bit[ranks];
            const int s = ((row ^ flip) << 4) | column;
            const int t = s + pawn_step[c];
            op += rank_bonus(10, 70, row);
            const int32_t base = reference_base(b, c, s);
            eg += 20;
            const int32_t f_value = base + 20 * king_distance(enemy_king, t) - 5 * king_distance(own_king, t);
            if (f_value > 0) eg += rank_bonus(0, f_value, row);
        }
        op_sum[c] = op;
        eg_sum[c] = eg;
    }
}

// ---- The endgame kind, the plain way: each side's men as a code, looked up in the table of kinds.

enum ref_code { R_NONE, R_P, R_N, R_B, R_R, R_Q, R_BP, R_NP, R_RP, R_OTHER };

ref_code reference_code(const int32_t *k, int c) {
    const int p = k[0 + c], n = k[2 + c], bi = k[4 + c], r = k[6 + c], q = k[8 + c];
    const int total = p + n + bi + r + q;
    if (total == 0) return R_NONE;
    if (total == 1) return p ? R_P : n ? R_N : bi ? R_B : r ? R_R : R_Q;
    if (total == 2 && p == 1) {
        if (bi) return R_BP;
        if (n) return R_NP;
        if (r) return R_RP;
    }
    return R_OTHER;
}

int reference_endgame_kind(const int32_t *k) {
    static constexpr struct {
        ref_code white, black;
        int kind;
    } kinds[] = {
        {R_NONE, R_NONE, EG_KvK}, {R_B, R_NONE, EG_KBvK},   {R_NONE, R_B, EG_KvKB},   {R_N, R_NONE, EG_KNvK},
        {R_NONE, R_N, EG_KvKN},   {R_P, R_NONE, EG_KPvK},   {R_NONE, R_P, EG_KvKP},   {R_Q, R_Q, EG_KQvKQ},
        {R_Q, R_P, EG_KQvKP},     {R_P, R_Q, EG_KPvKQ},     {R_R, R_R, EG_KRvKR},     {R_R, R_P, EG_KRvKP},
        {R_P, R_R, EG_KPvKR},     {R_B, R_B, EG_KBvKB},     {R_B, R_P, EG_KBvKP},     {R_P, R_B, EG_KPvKB},
        {R_BP, R_NONE, EG_KBPvK}, {R_NONE, R_BP, EG_KvKBP}, {R_N, R_N, EG_KNvKN},     {R_N, R_P, EG_KNvKP},
        {R_P, R_N, EG_KPvKN},     {R_NP, R_NONE, EG_KNPvK}, {R_NONE, R_NP, EG_KvKNP}, {R_RP, R_R, EG_KRPvKR},
        {R_R, R_RP, EG_KRvKRP},   {R_BP, R_B, EG_KBPvKB},   {R_B, R_BP, EG_KBvKBP},
    };
    const ref_code w = reference_code(k, WHITE), bl = reference_code(k, BLACK);
    for (const auto &row : kinds)
        if (row.white == w && row.black == bl) return row.kind;
    return EG_NONE;
}

// ---- The endgame scales: the recogniser as it was written before its shortcut, in full.

namespace ref {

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

men_list plain_normalise_men(const board *b, int first_colour) {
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
    const men_list men = plain_normalise_men(b, owner);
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

void eval_endgame_scales(const board *b, const material_entry *me, const pawn_entry *pe, int32_t scale[2]) {
    for (int i = WHITE; i <= BLACK; ++i) {
        const int flags = me->side_flags[i];
        if (!(flags & (SIDE_BISHOP_PAWNS | SIDE_SINGLE_BISHOP | SIDE_KNIGHT_PAWN))) continue;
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

} // namespace ref

// ---- The pawn structure: the computation as it was written before its shortcuts, in full.

namespace plain {

constexpr int FIRST_ROW = 4;

// The pawn masks around one pawn's column, all in the own colour's relative
// form (the enemy's turned by bit_reverse).
struct pawn_masks {
    int32_t own_file, own_left, own_right, own_adjacent;
    int32_t enemy_left, enemy_right, enemy_adjacent;
    int32_t file_pawns; // both colours' pawns on the pawn's file
};

inline pawn_masks masks_at(const int32_t *own_bits, const int32_t *enemy_bits, int col) {
    pawn_masks m;
    m.own_file = own_bits[col];
    m.own_left = own_bits[col - 1];
    m.own_right = own_bits[col + 1];
    m.own_adjacent = m.own_left | m.own_right;
    m.enemy_left = bit_reverse[enemy_bits[col - 1]];
    m.enemy_right = bit_reverse[enemy_bits[col + 1]];
    m.enemy_adjacent = m.enemy_left | m.enemy_right;
    m.file_pawns = m.own_file | bit_reverse[enemy_bits[col]];
    return m;
}

// Backward: no adjacent own pawn level with or behind it, and its way up to
// them is blocked or guarded (from the second rank, a double step counts).
inline bool is_backward(const pawn_masks &m, int r) {
    if (m.own_adjacent == 0 || (m.own_adjacent & ranks_at_or_below[r]) != 0) return false;
    if (m.own_adjacent & rank_bit[r + 1])
        return (m.file_pawns & rank_bit[r + 1]) || (m.enemy_adjacent & (rank_bit[r + 1] | rank_bit[r + 2]));
    if (r == FIRST_ROW + 1 && (m.own_adjacent & rank_bit[FIRST_ROW + 3]))
        return (m.file_pawns & (rank_bit[FIRST_ROW + 2] | rank_bit[FIRST_ROW + 3])) ||
               (m.enemy_adjacent &
                (rank_bit[FIRST_ROW + 2] | rank_bit[FIRST_ROW + 3] | rank_bit[FIRST_ROW + 4]));
    return true;
}

// A pawn on an open file that enemy pawns still guard: a candidate when it has
// as many supporters as stoppers, and as many helpers as sentries.
inline bool is_candidate(const pawn_masks &m, int r) {
    // Pawns are counted file by file: two on one rank of the two files are two.
    const int32_t supporters =
        bit_count[m.own_left & ranks_at_or_below[r]] + bit_count[m.own_right & ranks_at_or_below[r]];
    const int32_t stoppers =
        bit_count[m.enemy_left & ranks_above[r]] + bit_count[m.enemy_right & ranks_above[r]];
    const int32_t helpers =
        bit_count[m.own_left & rank_bit[r - 1]] + bit_count[m.own_right & rank_bit[r - 1]];
    const int32_t sentries =
        bit_count[m.enemy_left & rank_bit[r + 1]] + bit_count[m.enemy_right & rank_bit[r + 1]];
    return supporters - stoppers >= 0 && helpers - sentries >= 0;
}

// What one pawn is.
struct pawn_kind {
    int32_t connection; // its connection bonus, 0 when not connected
    bool doubled, isolated, backward, open, passed, candidate;
};

// The pawn on column col and relative row r.
inline pawn_kind classify(const int32_t *own_bits, const int32_t *enemy_bits, int col, int r) {
    const pawn_masks m = masks_at(own_bits, enemy_bits, col);
    pawn_kind k{};
    int32_t c = 0;
    if (m.own_adjacent & rank_bit[r]) c += 2;
    if (m.own_adjacent & (rank_bit[r + 1] | rank_bit[r - 1])) c += 1;
    if (c > 0) k.connection = connected_file_bonus[col] + connected_rank_bonus[r] + c;

    k.doubled = (m.own_file & ranks_below[r]) != 0;
    k.isolated = m.own_adjacent == 0;
    k.backward = is_backward(m, r);
    k.open = (m.file_pawns & ranks_above[r]) == 0;
    k.passed = k.open && (m.enemy_adjacent & ranks_above[r]) == 0;
    k.candidate = k.open && !k.passed && is_candidate(m, r);
    return k;
}

// The pawn's own score, added in this order.
inline void add_pawn_score(const pawn_kind &k, int r, int32_t &opening, int32_t &endgame) {
    if (k.doubled) {
        opening -= 10;
        endgame -= 20;
    }
    if (k.isolated) {
        opening -= k.open ? 20 : 10;
        endgame -= 20;
    }
    if (k.backward) {
        opening -= k.open ? 16 : 8;
        endgame -= 10;
    }
    if (k.candidate) {
        opening += rank_bonus(5, 55, r);
        endgame += rank_bonus(10, 110, r);
    }
}

// The relative row * 16 + column of the front pawn when all of the side's
// pawns stand on one file and no enemy pawn on a neighbouring file is ahead of
// the rearmost; 0 otherwise.
inline uint8_t single_file_square(const int32_t *own_bits, const int32_t *enemy_bits, int32_t files) {
    if (bit_count[files] != 1) return 0;
    const int col = first_bit[files];
    const int low = first_bit[own_bits[col]];
    const int high = last_bit[own_bits[col]];
    const int32_t enemy_adjacent = bit_reverse[enemy_bits[col - 1]] | bit_reverse[enemy_bits[col + 1]];
    if ((enemy_adjacent & ranks_above[low]) != 0) return 0;
    return static_cast<uint8_t>(high * 16 + col);
}

// One side's pawns: their score (before the weight) and the side's facts in e.
inline void side_pawns(pawn_entry &e, const board *b, int own, int32_t &opening, int32_t &endgame) {
    const int32_t *own_bits = b->pawn_rank_bits[own];
    const int32_t *enemy_bits = b->pawn_rank_bits[own ^ 1];
    int32_t files = 0, connection = 0;

    for (int i = 0; i < b->pawn_count[own]; i++) {
        const int sq = b->pawn_list[own][i];
        const int col = sq & 15;
        const int r = (sq >> 4) ^ rank_flip[own]; // relative row, 4 = own first rank

        files |= 1 << (col - FIRST_ROW);
        if (r == FIRST_ROW + 1) e.second_rank_flags[own] = 1;

        const pawn_kind k = classify(own_bits, enemy_bits, col, r);
        connection += k.connection;
        if (k.passed) e.passed_files[own] |= static_cast<uint8_t>(1 << (col - FIRST_ROW));
        add_pawn_score(k, r, opening, endgame);
    }
    opening += connection / 2;
    endgame += connection / 2;

    e.single_file_square[own] = single_file_square(own_bits, enemy_bits, files);
}

void plain_pawn_compute(pawn_entry *out, const board *b) {
    pawn_entry e{};
    int32_t opening[2] = {0, 0}, endgame[2] = {0, 0};
    for (int own = WHITE; own <= BLACK; own++) side_pawns(e, b, own, opening[own], endgame[own]);

    e.opening = static_cast<int16_t>(
        eval_apply_weight(opening[WHITE] - opening[BLACK], test_weights().pawn_structure));
    e.endgame = static_cast<int16_t>(
        eval_apply_weight(endgame[WHITE] - endgame[BLACK], test_weights().pawn_structure));
    *out = e;
}

} // namespace plain

// ---- The positions.

// Every start position and, from each, random games that take a capture three times in four
// when there is one; visit(board) sees every position reached.
template <typename Visit> void visit_positions(Visit visit) {
    std::mt19937 rng(20261225);
    for (const start_position &p : perft_file_positions()) {
        for (int game = 0; game < 6; ++game) {
            board b;
            std::memset(&b, 0, sizeof b);
            board_from_fen(&b, p.fen.c_str(), p.chess960);
            visit(b);
            for (int ply = 0; ply < 150; ++ply) {
                move_list list;
                collect_legal_moves(&list, &b);
                if (list.size == 0 || b.halfmove_clock >= 100) break;
                std::vector<move> captures;
                for (int i = 0; i < list.size; ++i)
                    if (b.cell[move_to(list.move[i])] != EMPTY && move_kind(list.move[i]) != MOVE_CASTLE)
                        captures.push_back(list.move[i]);
                const move m = !captures.empty() && rng() % 4 != 0 ? captures[rng() % captures.size()]
                                                                   : list.move[rng() % list.size];
                undo_info u;
                board_play_move(&b, m, &u);
                visit(b);
            }
        }
    }
}

// Does White (or Black) attack the other king on a grid of 64 squares, a1 first?
bool grid_attacks(const char grid[64], bool white) {
    const char king = white ? 'k' : 'K';
    int k = 0;
    while (grid[k] != king) ++k;
    const int kf = k % 8, kr = k / 8;
    const auto at = [&](int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8 ? grid[r * 8 + f] : '\0'; };
    const auto own = [&](char x, char man) { return x == (white ? man : static_cast<char>(man + 32)); };
    const int pawn_rank = white ? kr - 1 : kr + 1;
    if (own(at(kf - 1, pawn_rank), 'P') || own(at(kf + 1, pawn_rank), 'P')) return true;
    for (int df = -2; df <= 2; ++df)
        for (int dr = -2; dr <= 2; ++dr) {
            const int d = df * df + dr * dr;
            if (d == 5 && own(at(kf + df, kr + dr), 'N')) return true;
            if ((d == 1 || d == 2) && own(at(kf + df, kr + dr), 'K')) return true;
        }
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr) continue;
            int f = kf + df, r = kr + dr;
            while (f >= 0 && f < 8 && r >= 0 && r < 8 && !at(f, r)) f += df, r += dr;
            const char x = at(f, r);
            if (own(x, 'Q') || own(x, df && dr ? 'B' : 'R')) return true;
        }
    return false;
}

// Small endings with their men on random squares, for the recogniser's endgame kinds and side
// tests: kings and the men of each material, White's in capitals. Only legal boards are visited.
template <typename Visit> void visit_endings(Visit visit) {
    static const char *const materials[] = {"Qp", "Pq", "Rp",  "Pr",   "Bp",   "Pb",   "Np", "Pn",
                                            "NP", "np", "RPr", "Rrp",  "BPb",  "Bbp",  "BP", "bp",
                                            "P",  "p",  "NPb", "BPPn", "bppN", "BBPr", "NPr"};
    std::mt19937 rng(1225);
    for (const char *men : materials) {
        for (int tries = 0; tries < 3000; ++tries) {
            char grid[64];
            std::memset(grid, 0, sizeof grid);
            bool ok = true;
            auto place = [&](char man) {
                for (int guard = 0; guard < 100; ++guard) {
                    const int i = static_cast<int>(rng() % 64);
                    if (grid[i] || ((man == 'P' || man == 'p') && (i < 8 || i >= 56))) continue;
                    grid[i] = man;
                    return;
                }
                ok = false;
            };
            place('K');
            place('k');
            for (const char *m = men; *m; ++m) place(*m);
            if (!ok) continue;
            std::string fen;
            for (int rank = 7; rank >= 0; --rank) {
                int empty = 0;
                for (int file = 0; file < 8; ++file) {
                    const char x = grid[rank * 8 + file];
                    if (!x) {
                        ++empty;
                        continue;
                    }
                    if (empty) fen += static_cast<char>('0' + empty);
                    empty = 0;
                    fen += x;
                }
                if (empty) fen += static_cast<char>('0' + empty);
                if (rank) fen += '/';
            }
            const bool white_to_move = rng() % 2;
            if (grid_attacks(grid, white_to_move)) continue; // the side not to move is in check
            fen += white_to_move ? " w - - 0 1" : " b - - 0 1";
            board b;
            std::memset(&b, 0, sizeof b);
            board_from_fen(&b, fen.c_str());
            visit(b);
        }
    }
}

std::string fen_of(const board &b) {
    char buffer[128];
    EXPECT_TRUE(board_write_fen(&b, buffer, sizeof buffer));
    return buffer;
}

using EvalReferenceTest = eval_terms_test;

TEST_F(EvalReferenceTest, PassedPawnsEqualThePlainSums) {
    int positions = 0, with_passed = 0;
    const auto compare = [&](const board &b) {
        pawn_entry pe;
        pawn_compute(&pe, &b, test_weights());
        int32_t op[2] = {-1, -1}, eg[2] = {-1, -1}, rop[2], reg[2];
        eval_passed_pawns(&b, &pe, op, eg);
        reference_passed(&b, &pe, rop, reg);
        ++positions;
        if (pe.passed_files[WHITE] | pe.passed_files[BLACK]) ++with_passed;
        for (int c = WHITE; c <= BLACK; ++c) {
            ASSERT_EQ(op[c], rop[c]) << fen_of(b) << " colour " << c;
            ASSERT_EQ(eg[c], reg[c]) << fen_of(b) << " colour " << c;
        }
        // The base of every pawn, passed or not: more pushes for the exchange shortcuts.
        for (int c = WHITE; c <= BLACK; ++c)
            for (int i = 0; i < b.pawn_count[c]; ++i) {
                const int s = b.pawn_list[c][i];
                ASSERT_EQ(passed_pawn_base(&b, c, s), reference_base(&b, c, s)) << fen_of(b) << " " << s;
            }
    };
    visit_positions(compare);
    visit_endings(compare);
    EXPECT_GT(positions, 60000);
    EXPECT_GT(with_passed, 20000);
}

TEST_F(EvalReferenceTest, EndgameScalesEqualThePlainRecogniser) {
    int positions = 0, lowered = 0;
    const auto compare = [&](const board &b) {
        material_entry me;
        pawn_entry pe;
        material_compute(&me, b.kind_count, test_weights());
        pawn_compute(&pe, &b, test_weights());
        int32_t scale[2] = {me.draw_scale[WHITE], me.draw_scale[BLACK]};
        int32_t plain[2] = {scale[WHITE], scale[BLACK]};
        eval_endgame_scales(&b, &me, &pe, scale);
        ref::eval_endgame_scales(&b, &me, &pe, plain);
        ++positions;
        if (plain[WHITE] != me.draw_scale[WHITE] || plain[BLACK] != me.draw_scale[BLACK]) ++lowered;
        ASSERT_EQ(scale[WHITE], plain[WHITE]) << fen_of(b);
        ASSERT_EQ(scale[BLACK], plain[BLACK]) << fen_of(b);
    };
    visit_positions(compare);
    visit_endings(compare);
    EXPECT_GT(positions, 60000);
    EXPECT_GT(lowered, 5000);
}

TEST_F(EvalReferenceTest, PawnEntryEqualsThePlainComputation) {
    int positions = 0;
    const auto compare = [&](const board &b) {
        pawn_entry fast, plain;
        std::memset(&fast, 0xA5, sizeof fast);
        pawn_compute(&fast, &b, test_weights());
        plain::plain_pawn_compute(&plain, &b);
        ++positions;
        ASSERT_EQ(fast.opening, plain.opening) << fen_of(b);
        ASSERT_EQ(fast.endgame, plain.endgame) << fen_of(b);
        for (int c = WHITE; c <= BLACK; ++c) {
            ASSERT_EQ(fast.second_rank_flags[c], plain.second_rank_flags[c]) << fen_of(b);
            ASSERT_EQ(fast.passed_files[c], plain.passed_files[c]) << fen_of(b);
            ASSERT_EQ(fast.single_file_square[c], plain.single_file_square[c]) << fen_of(b);
        }
        ASSERT_EQ(std::memcmp(&fast, &plain, sizeof fast), 0) << fen_of(b);
    };
    visit_positions(compare);
    visit_endings(compare);
    EXPECT_GT(positions, 60000);
}

// Every material of up to three pawns, two of each minor and rook and one queen a side.
TEST_F(EvalReferenceTest, EndgameKindEqualsThePlainTable) {
    int32_t k[12] = {};
    int counted = 0, kinds = 0;
    const int most[10] = {3, 3, 2, 2, 2, 2, 2, 2, 1, 1};
    for (;;) {
        material_entry me;
        material_compute(&me, k, test_weights());
        ASSERT_EQ(me.endgame_kind, reference_endgame_kind(k))
            << k[0] << k[1] << " " << k[2] << k[3] << " " << k[4] << k[5] << " " << k[6] << k[7] << " "
            << k[8] << k[9];
        ++counted;
        if (me.endgame_kind != EG_NONE) ++kinds;
        int i = 0;
        while (i < 10 && k[i] == most[i]) k[i++] = 0;
        if (i == 10) break;
        ++k[i];
    }
    EXPECT_EQ(counted, 4 * 4 * 3 * 3 * 3 * 3 * 3 * 3 * 2 * 2);
    EXPECT_EQ(kinds, 27);
}

} // namespace
