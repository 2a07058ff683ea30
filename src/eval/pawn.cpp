// Pawn structure: the rank-mask tables, the pawn-structure term and the
// per-thread pawn table.
#include "eval/pawn.h"

#include <cstring>

#include "eval/weights.h"

// Board rows 4..11 are ranks 1..8 (or files a..h for columns).

namespace {

// Bits k .. k + n - 1 of a mask, those that exist.
constexpr int32_t rank_run(int k, int n) {
    int32_t bits = 0;
    for (int i = k; i < k + n && i <= 7; i++) bits |= 1 << i;
    return bits;
}

// A table by row: entry(k) for rows ROW_FIRST + k, 0 elsewhere.
template <typename F> constexpr std::array<int32_t, 16> by_row(F entry) {
    return board_table_from<int32_t, 16>(
        [entry](int row) { return row >= ROW_FIRST && row <= ROW_LAST ? entry(row - ROW_FIRST) : 0; });
}

} // namespace

constexpr std::array<int32_t, 16> ranks_below = by_row([](int k) { return rank_run(0, k); });
constexpr std::array<int32_t, 16> ranks_at_or_below = by_row([](int k) { return rank_run(0, k + 1); });
constexpr std::array<int32_t, 16> ranks_above = by_row([](int k) { return rank_run(k + 1, 7); });
constexpr std::array<int32_t, 16> ranks_at_or_above = by_row([](int k) { return rank_run(k, 8); });
constexpr std::array<int32_t, 16> ranks_ahead_1 = by_row([](int k) { return rank_run(k + 1, 1); });
constexpr std::array<int32_t, 16> ranks_ahead_2 = by_row([](int k) { return rank_run(k + 1, 2); });
constexpr std::array<int32_t, 16> ranks_ahead_3 = by_row([](int k) { return rank_run(k + 1, 3); });

constexpr std::array<int32_t, 256> first_bit = board_table_from<int32_t, 256>([](int mask) {
    for (int k = 0; k < 8; k++)
        if (mask & (1 << k)) return ROW_FIRST + k;
    return ROW_LAST;
});
constexpr std::array<int32_t, 256> last_bit = board_table_from<int32_t, 256>([](int mask) {
    for (int k = 7; k >= 0; k--)
        if (mask & (1 << k)) return ROW_FIRST + k;
    return ROW_FIRST;
});
constexpr std::array<int32_t, 256> bit_count = board_table_from<int32_t, 256>([](int mask) {
    int count = 0;
    for (int k = 0; k < 8; k++) count += (mask >> k) & 1;
    return count;
});
constexpr std::array<int32_t, 256> bit_reverse = board_table_from<int32_t, 256>([](int mask) {
    int reversed = 0;
    for (int k = 0; k < 8; k++)
        if (mask & (1 << k)) reversed |= 1 << (7 - k);
    return reversed;
});

// Rows 4..11 hold ranks (or files) 1..8.
constexpr std::array<int32_t, 16> passer_rank_factor = {0, 0, 0, 0, 0, 0, 0, 26, 77, 154, 256, 0, 0, 0, 0, 0};
constexpr std::array<int32_t, 16> connected_rank_bonus = {0, 0, 0, 0, 0, 0, 0, 2, 4, 8, 20, 0, 0, 0, 0, 0};
constexpr std::array<int32_t, 16> connected_file_bonus = {0, 0, 0, 0, 0, 0, 1, 2, 2, 1, 0, 0, 0, 0, 0, 0};

namespace {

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
    if (r == ROW_FIRST + 1 && (m.own_adjacent & rank_bit[ROW_FIRST + 3]))
        return (m.file_pawns & (rank_bit[ROW_FIRST + 2] | rank_bit[ROW_FIRST + 3])) ||
               (m.enemy_adjacent &
                (rank_bit[ROW_FIRST + 2] | rank_bit[ROW_FIRST + 3] | rank_bit[ROW_FIRST + 4]));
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

        files |= 1 << (col - ROW_FIRST);
        if (r == ROW_FIRST + 1) e.second_rank_flags[own] = 1;

        const pawn_kind k = classify(own_bits, enemy_bits, col, r);
        connection += k.connection;
        if (k.passed) e.passed_files[own] |= static_cast<uint8_t>(1 << (col - ROW_FIRST));
        add_pawn_score(k, r, opening, endgame);
    }
    opening += connection / 2;
    endgame += connection / 2;

    e.single_file_square[own] = single_file_square(own_bits, enemy_bits, files);
}

} // namespace

void pawn_compute(pawn_entry *out, const board *b, const eval_weights &weights) {
    pawn_entry e{};
    int32_t opening[2] = {0, 0}, endgame[2] = {0, 0};
    for (int own = WHITE; own <= BLACK; own++) side_pawns(e, b, own, opening[own], endgame[own]);

    e.opening =
        static_cast<int16_t>(eval_apply_weight(opening[WHITE] - opening[BLACK], weights.pawn_structure));
    e.endgame =
        static_cast<int16_t>(eval_apply_weight(endgame[WHITE] - endgame[BLACK], weights.pawn_structure));
    *out = e;
}

void pawn_probe(pawn_entry *out, const board *b, pawn_cache &cache, const eval_weights &weights) {
    eval_key_cache_probe(cache, b->pawn_key, out,
                         [b, &weights](pawn_entry *entry) { pawn_compute(entry, b, weights); });
}
