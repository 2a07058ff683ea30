// Piece activity and fixed piece patterns. Mobility and attacks along lines come from the line
// occupancy and the cells at the lines' stops; knight jumps and pawn-attack tests read the cells.
#include "eval/pieces.h"

#include <array>
#include <cstddef>
#include <initializer_list>

#include "board/lines.h"
#include "eval/material.h"
#include "eval/pawn.h"

namespace {

// Square filter for mobility, per colour and cell content: empty squares,
// pieces of either colour, enemy pawns and the enemy king count.
constexpr std::array<std::array<uint8_t, 256>, 2> MOBILITY_FILTER = [] {
    std::array<std::array<uint8_t, 256>, 2> t{};
    for (int c = WHITE; c <= BLACK; ++c) {
        auto &f = t[c];
        f[EMPTY] = 1;
        for (int code : {WHITE_KNIGHT, BLACK_KNIGHT, WHITE_BISHOP, BLACK_BISHOP, WHITE_ROOK, BLACK_ROOK,
                         WHITE_QUEEN, BLACK_QUEEN})
            f[code] = 1;
        f[c == WHITE ? BLACK_PAWN : WHITE_PAWN] = 1;
        f[c == WHITE ? BLACK_KING : WHITE_KING] = 1;
    }
    return t;
}();

// Attack weights of a piece against enemy men, per attacking colour; index
// [colour][0] for knight, bishop and rook, [colour][1] for the queen.
constexpr std::array<std::array<std::array<uint8_t, 256>, 2>, 2> ATTACK_WEIGHT = [] {
    std::array<std::array<std::array<uint8_t, 256>, 2>, 2> t{};
    for (int c = WHITE; c <= BLACK; ++c) {
        const int e = c ^ 1; // enemy colour; enemy codes are white + e
        for (int q = 0; q < 2; ++q) {
            auto &w = t[c][q];
            w[WHITE_PAWN + 5 * e] = 1;
            w[WHITE_KNIGHT + e] = 6;
            w[WHITE_BISHOP + e] = q ? 3 : 6;
            w[WHITE_ROOK + e] = q ? 5 : 10;
            w[WHITE_QUEEN + e] = 15;
            w[WHITE_KING + e] = 30;
        }
    }
    return t;
}();

// What a line or a knight's jump ending on a cell adds, per colour, [0] for knight, bishop and rook,
// [1] for the queen, and cell content: the mobility filter in the low half, the attack weight in
// the high half, so that one read serves both sums.
constexpr std::array<std::array<std::array<uint32_t, 256>, 2>, 2> LINE_END = [] {
    std::array<std::array<std::array<uint32_t, 256>, 2>, 2> t{};
    for (int c = WHITE; c <= BLACK; ++c)
        for (int q = 0; q < 2; ++q)
            for (int x = 0; x < 256; ++x)
                t[c][q][x] = MOBILITY_FILTER[c][x] + (uint32_t{ATTACK_WEIGHT[c][q][x]} << 16);
    return t;
}();

constexpr int32_t QUEEN_ENDGAME_LOW[5] = {-24, -17, -11, -7, -3};

// Knight outposts for White by 64-square index; Black reads the square XOR 56.
constexpr int32_t OUTPOST[64] = {
    0, 0, 0, 0,  0,  0, 0, 0, // rank 1
    0, 0, 0, 0,  0,  0, 0, 0, // rank 2
    0, 0, 0, 0,  0,  0, 0, 0, // rank 3
    0, 2, 5, 10, 10, 5, 2, 0, // rank 4
    0, 2, 5, 10, 10, 5, 2, 0, // rank 5
    0, 0, 4, 5,  5,  4, 0, 0, // rank 6
    0, 0, 0, 0,  0,  0, 0, 0, // rank 7
    0, 0, 0, 0,  0,  0, 0, 0, // rank 8
};

constexpr int32_t ENEMY_HALF_FACTOR[7] = {0, 2, 5, 8, 12, 15, 20};

constexpr int32_t KNIGHT_JUMPS[8] = {-33, -31, -18, -14, 14, 18, 31, 33};

// Is square s attacked by a pawn of colour e? Both cells are read and compared without a branch
// between them: an attacking pawn is the rare case.
inline bool pawn_attacks(const board *b, int s, int e) {
    const int32_t *from = b->cell + s - pawn_step[e];
    const int32_t pawn = pawn_code[e];
    return (from[1] == pawn) | (from[-1] == pawn);
}

struct slider_scan {
    int32_t mobility;
    int32_t attacks;
};

// The squares the two opposite lines from s along STEP cross before they stop (on a man or the
// edge, up to 8 steps away), plus the LINE_END words of the two stops, read from the line's
// occupancy without a walk.
template <int STEP> inline uint32_t scan_line_pair(const board *b, int s, const uint32_t *end) {
    const line_reach r = board_line_reach(b, s, line_orientation_of(STEP));
    const int32_t *from = b->cell + s;
    return uint32_t{r.up} + r.down - 2 + end[from[STEP * r.up]] + end[from[-STEP * r.down]];
}

// Mobility and attacks along both lines of each step (at most 8 lines of 7 squares: the low half
// never carries into the high one).
template <int... STEPS> inline slider_scan scan_lines(const board *b, int s, const uint32_t *end) {
    const uint32_t sum = (scan_line_pair<STEPS>(b, s, end) + ...);
    return {static_cast<int32_t>(sum & 0xFFFF), static_cast<int32_t>(sum >> 16)};
}

// What the activity of colour c's pieces reads about the board and the enemy e.
struct side_view {
    int c, e, flip;
    const uint32_t *end;       // LINE_END of c's minor pieces and rooks
    const uint32_t *queen_end; // LINE_END of c's queens
    int enemy_king;
    int enemy_pawns;
    bool enemy_king_shelter;
    // A rook or queen on the seventh is worth more while the enemy has pawns
    // on its second rank or its king is on its back rank.
    bool seventh_target;
};

inline side_view side_view_of(const board *b, int c, const material_entry *me, const pawn_entry *pe) {
    const int e = c ^ 1;
    const int flip = rank_flip[c];
    const int enemy_king = b->piece_list[e][0];
    return {c,
            e,
            flip,
            LINE_END[c][0].data(),
            LINE_END[c][1].data(),
            enemy_king,
            b->pawn_count[e],
            (me->side_flags[e] & SIDE_KING_SHELTER) != 0,
            pe->second_rank_flags[e] != 0 || ((enemy_king >> 4) ^ flip) == 11};
}

// One piece's (opening, endgame) activity, returned by value: see side_activity.
struct activity {
    int32_t op, eg;
};

inline activity knight_activity(const board *b, int s, bool hit_by_pawn, const side_view &v) {
    int32_t m = 0, t = 0;
    for (int jump : KNIGHT_JUMPS) {
        const int x = s + jump;
        const uint32_t end = v.end[b->cell[x]];
        t += static_cast<int32_t>(end >> 16);
        // Counted without a branch: whether a jump counts is close to a coin toss.
        m += static_cast<int32_t>(end & 1) & static_cast<int32_t>(!pawn_attacks(b, x, v.e));
    }
    int32_t outpost = 0;
    if (!hit_by_pawn) {
        const int behind = s - pawn_step[v.c];
        const int defenders =
            (b->cell[behind - 1] == pawn_code[v.c]) + (b->cell[behind + 1] == pawn_code[v.c]);
        const int32_t value = OUTPOST[square_to_64[s] ^ (v.c == WHITE ? 0 : 56)];
        if (defenders == 1) outpost = value;
        if (defenders == 2) outpost = value + value / 2;
        if (outpost > 0) outpost = outpost * (v.enemy_pawns + 6) / 10;
    }
    return {4 * (m - 4) + outpost + t, 4 * (m - 4) + 2 * t};
}

inline activity bishop_activity(const board *b, int s, const side_view &v) {
    const slider_scan r = scan_lines<15, 17>(b, s, v.end);
    return {5 * (r.mobility - 6) + r.attacks, 5 * (r.mobility - 6) + 2 * r.attacks};
}

// Mobility and attacks, the file (own pawns, enemy pawns, the enemy king's), the seventh.
inline activity rook_activity(const board *b, int s, int row, const side_view &v) {
    const slider_scan r = scan_lines<1, 16>(b, s, v.end);
    activity a{2 * (r.mobility - 7) + r.attacks, 4 * (r.mobility - 7) + 2 * r.attacks};
    const int column = s & 15;
    if (b->pawn_rank_bits[v.c][column] != 0) {
        a.op -= 10, a.eg -= 10;
    } else {
        if (b->pawn_rank_bits[v.e][column] == 0) a.op += 10, a.eg += 10;
        if (v.enemy_king_shelter) {
            const int distance = column - (v.enemy_king & 15);
            if (distance == 0)
                a.op += 20;
            else if (distance == 1 || distance == -1)
                a.op += 10;
        }
    }
    if (row == 10 && v.seventh_target) a.op += 20, a.eg += 40;
    return a;
}

inline activity queen_activity(const board *b, int s, int row, const side_view &v) {
    const slider_scan r = scan_lines<1, 15, 16, 17>(b, s, v.queen_end);
    const int32_t m = r.mobility;
    activity a{(m - 5) + r.attacks / 3, (m < 5 ? QUEEN_ENDGAME_LOW[m] : 2 * (m - 5)) + r.attacks};
    if (row == 10 && v.seventh_target) a.eg += 20;
    return a;
}

// Sums into locals and hands them back once: the sums are int32_t like the board's cells, so
// writing them through references on the way would make the compiler reload the cells after
// every addition.
void side_activity(const board *b, int c, const material_entry *me, const pawn_entry *pe, int32_t &op_sum,
                   int32_t &eg_sum) {
    const side_view v = side_view_of(b, c, me, pe);
    int32_t op = 0, eg = 0;
    // Pieces in the enemy half: their number and their summed weights.
    int32_t half_count = 0, half_weight = 0;

    for (int i = 1; i < b->piece_count[c]; ++i) {
        const int s = b->piece_list[c][i];
        const int row = (s >> 4) ^ v.flip; // own relative row, 4 = first rank
        const bool hit_by_pawn = pawn_attacks(b, s, v.e);
        if (hit_by_pawn) op -= 25, eg -= 25;

        activity a{0, 0};
        int32_t half = 0;
        switch (b->cell[s] & ~3) {
        case 16: // knight
            a = knight_activity(b, s, hit_by_pawn, v);
            half = 1;
            break;
        case 32: // bishop
            a = bishop_activity(b, s, v);
            half = 1;
            break;
        case 64: // rook
            a = rook_activity(b, s, row, v);
            half = 2;
            break;
        case 96: // queen
            a = queen_activity(b, s, row, v);
            half = 4;
            break;
        default:
            break;
        }
        op += a.op;
        eg += a.eg;
        if (half && row >= 8) ++half_count, half_weight += half;
    }
    op += half_weight * ENEMY_HALF_FACTOR[half_count < 6 ? half_count : 6];
    op_sum += op;
    eg_sum += eg;
}

// kind_count indexes (kind12: P p N n B b R r Q q K k).
constexpr int KIND12_WHITE_BISHOP = 4, KIND12_BLACK_BISHOP = 5, KIND12_WHITE_ROOK = 6, KIND12_BLACK_ROOK = 7;

struct bishop_trap {
    int bishop, pawn;
    int32_t value;
};

// Bishops shut in by an enemy pawn: White bishops first (value against White).
constexpr bishop_trap BISHOP_TRAPS[] = {
    {square_named("a7"), square_named("b6"), -100}, {square_named("b8"), square_named("c7"), -100},
    {square_named("h7"), square_named("g6"), -100}, {square_named("g8"), square_named("f7"), -100},
    {square_named("a6"), square_named("b5"), -50},  {square_named("h6"), square_named("g5"), -50},
    {square_named("a2"), square_named("b3"), 100},  {square_named("b1"), square_named("c2"), 100},
    {square_named("h2"), square_named("g3"), 100},  {square_named("g1"), square_named("f2"), 100},
    {square_named("a3"), square_named("b4"), 50},   {square_named("h3"), square_named("g4"), 50},
};

} // namespace

void eval_patterns(const board *b, int32_t *opening, int32_t *endgame) {
    const int32_t *cell = b->cell;
    int32_t op = 0, eg = 0;
    // A side without bishops (or rooks) has none of their patterns: most boards skip a group.
    const int32_t *kinds = b->kind_count;
    if (kinds[KIND12_WHITE_BISHOP] | kinds[KIND12_BLACK_BISHOP]) {
        for (const bishop_trap &t : BISHOP_TRAPS) {
            const bool white = t.value < 0;
            if (cell[t.bishop] == (white ? WHITE_BISHOP : BLACK_BISHOP) &&
                cell[t.pawn] == (white ? BLACK_PAWN : WHITE_PAWN))
                op += t.value, eg += t.value;
        }
    }
    // Centre bishops walled in by their own blocked d- or e-pawn.
    if (kinds[KIND12_WHITE_BISHOP]) {
        if (cell[square_named("c1")] == WHITE_BISHOP && cell[square_named("d2")] == WHITE_PAWN &&
            cell[square_named("d3")] != EMPTY)
            op -= 50;
        if (cell[square_named("f1")] == WHITE_BISHOP && cell[square_named("e2")] == WHITE_PAWN &&
            cell[square_named("e3")] != EMPTY)
            op -= 50;
    }
    if (kinds[KIND12_BLACK_BISHOP]) {
        if (cell[square_named("c8")] == BLACK_BISHOP && cell[square_named("d7")] == BLACK_PAWN &&
            cell[square_named("d6")] != EMPTY)
            op += 50;
        if (cell[square_named("f8")] == BLACK_BISHOP && cell[square_named("e7")] == BLACK_PAWN &&
            cell[square_named("e6")] != EMPTY)
            op += 50;
    }
    // Rooks shut in by their own uncastled king; each row scores once.
    if (kinds[KIND12_WHITE_ROOK]) {
        if ((cell[square_named("b1")] == WHITE_KING || cell[square_named("c1")] == WHITE_KING) &&
            (cell[square_named("a1")] == WHITE_ROOK || cell[square_named("a2")] == WHITE_ROOK ||
             cell[square_named("b1")] == WHITE_ROOK))
            op -= 50;
        if ((cell[square_named("f1")] == WHITE_KING || cell[square_named("g1")] == WHITE_KING) &&
            (cell[square_named("g1")] == WHITE_ROOK || cell[square_named("h1")] == WHITE_ROOK ||
             cell[square_named("h2")] == WHITE_ROOK))
            op -= 50;
    }
    if (kinds[KIND12_BLACK_ROOK]) {
        if ((cell[square_named("b8")] == BLACK_KING || cell[square_named("c8")] == BLACK_KING) &&
            (cell[square_named("a8")] == BLACK_ROOK || cell[square_named("a7")] == BLACK_ROOK ||
             cell[square_named("b8")] == BLACK_ROOK))
            op += 50;
        if ((cell[square_named("f8")] == BLACK_KING || cell[square_named("g8")] == BLACK_KING) &&
            (cell[square_named("g8")] == BLACK_ROOK || cell[square_named("h8")] == BLACK_ROOK ||
             cell[square_named("h7")] == BLACK_ROOK))
            op += 50;
    }
    *opening += op;
    *endgame += eg;
}

void eval_pieces(const board *b, const material_entry *me, const pawn_entry *pe, const eval_weights &weights,
                 int32_t *opening, int32_t *endgame) {
    int32_t op[2] = {0, 0}, eg[2] = {0, 0};
    side_activity(b, WHITE, me, pe, op[WHITE], eg[WHITE]);
    side_activity(b, BLACK, me, pe, op[BLACK], eg[BLACK]);
    *opening += eval_apply_weight(int64_t{op[WHITE]} - op[BLACK], weights.piece_activity);
    *endgame += eval_apply_weight(int64_t{eg[WHITE]} - eg[BLACK], weights.piece_activity);
}
