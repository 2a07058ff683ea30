// Pawn structure: the rank-mask tables, the pawn-structure term and the
// per-thread pawn table.
#include "eval/pawn.h"

#include <cstring>

#include "eval/weights.h"

// Board rows 4..11 are ranks 1..8 (or files a..h for columns).
constexpr int FIRST_ROW = 4;
constexpr int LAST_ROW = 11;

namespace {

// Bits k .. k + n - 1 of a mask, those that exist.
constexpr int32_t rank_run(int k, int n) {
    int32_t bits = 0;
    for (int i = k; i < k + n && i <= 7; i++) bits |= 1 << i;
    return bits;
}

// A table by row: entry(k) for rows FIRST_ROW + k, 0 elsewhere.
template <typename F> constexpr std::array<int32_t, 16> by_row(F entry) {
    return board_table_from<int32_t, 16>(
        [entry](int row) { return row >= FIRST_ROW && row <= LAST_ROW ? entry(row - FIRST_ROW) : 0; });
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
        if (mask & (1 << k)) return FIRST_ROW + k;
    return LAST_ROW;
});
constexpr std::array<int32_t, 256> last_bit = board_table_from<int32_t, 256>([](int mask) {
    for (int k = 7; k >= 0; k--)
        if (mask & (1 << k)) return FIRST_ROW + k;
    return FIRST_ROW;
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

void pawn_compute(pawn_entry *out, const board *b) {
    pawn_entry e{};
    int32_t opening[2] = {0, 0}, endgame[2] = {0, 0};

    for (int own = WHITE; own <= BLACK; own++) {
        const int enemy = own ^ 1;
        const int32_t *own_bits = b->pawn_rank_bits[own];
        const int32_t *enemy_bits = b->pawn_rank_bits[enemy];
        int32_t files = 0, connection = 0;

        for (int i = 0; i < b->pawn_count[own]; i++) {
            const int sq = b->pawn_list[own][i];
            const int col = sq & 15;
            const int r = (sq >> 4) ^ rank_flip[own]; // relative row, 4 = own first rank

            const int32_t own_file = own_bits[col];
            const int32_t own_left = own_bits[col - 1], own_right = own_bits[col + 1];
            const int32_t own_adjacent = own_left | own_right;
            const int32_t enemy_left = bit_reverse[enemy_bits[col - 1]];
            const int32_t enemy_right = bit_reverse[enemy_bits[col + 1]];
            const int32_t enemy_adjacent = enemy_left | enemy_right;
            const int32_t file_pawns = own_file | bit_reverse[enemy_bits[col]];

            files |= 1 << (col - FIRST_ROW);
            if (r == FIRST_ROW + 1) e.second_rank_flags[own] = 1;

            int32_t c = 0;
            if (own_adjacent & rank_bit[r]) c += 2;
            if (own_adjacent & (rank_bit[r + 1] | rank_bit[r - 1])) c += 1;
            if (c > 0) connection += connected_file_bonus[col] + connected_rank_bonus[r] + c;

            const bool doubled = (own_file & ranks_below[r]) != 0;
            const bool isolated = own_adjacent == 0;
            bool backward = false;
            if (!isolated && (own_adjacent & ranks_at_or_below[r]) == 0) {
                if (own_adjacent & rank_bit[r + 1]) {
                    backward = (file_pawns & rank_bit[r + 1]) ||
                               (enemy_adjacent & (rank_bit[r + 1] | rank_bit[r + 2]));
                } else if (r == FIRST_ROW + 1 && (own_adjacent & rank_bit[FIRST_ROW + 3])) {
                    backward = (file_pawns & (rank_bit[FIRST_ROW + 2] | rank_bit[FIRST_ROW + 3])) ||
                               (enemy_adjacent & (rank_bit[FIRST_ROW + 2] | rank_bit[FIRST_ROW + 3] |
                                                  rank_bit[FIRST_ROW + 4]));
                } else {
                    backward = true;
                }
            }
            const bool open = (file_pawns & ranks_above[r]) == 0;
            bool candidate = false;
            if (open) {
                if ((enemy_adjacent & ranks_above[r]) == 0) {
                    e.passed_files[own] |= static_cast<uint8_t>(1 << (col - FIRST_ROW));
                } else {
                    // Pawns are counted file by file: two on one rank of the two files are two.
                    const int32_t supporters = bit_count[own_left & ranks_at_or_below[r]] +
                                               bit_count[own_right & ranks_at_or_below[r]];
                    const int32_t stoppers =
                        bit_count[enemy_left & ranks_above[r]] + bit_count[enemy_right & ranks_above[r]];
                    const int32_t helpers =
                        bit_count[own_left & rank_bit[r - 1]] + bit_count[own_right & rank_bit[r - 1]];
                    const int32_t sentries =
                        bit_count[enemy_left & rank_bit[r + 1]] + bit_count[enemy_right & rank_bit[r + 1]];
                    candidate = supporters - stoppers >= 0 && helpers - sentries >= 0;
                }
            }

            if (doubled) {
                opening[own] -= 10;
                endgame[own] -= 20;
            }
            if (isolated) {
                opening[own] -= open ? 20 : 10;
                endgame[own] -= 20;
            }
            if (backward) {
                opening[own] -= open ? 16 : 8;
                endgame[own] -= 10;
            }
            if (candidate) {
                opening[own] += rank_bonus(5, 55, r);
                endgame[own] += rank_bonus(10, 110, r);
            }
        }
        opening[own] += connection / 2;
        endgame[own] += connection / 2;

        if (bit_count[files] == 1) {
            const int col = first_bit[files];
            const int low = first_bit[own_bits[col]];
            const int high = last_bit[own_bits[col]];
            const int32_t enemy_adjacent =
                bit_reverse[enemy_bits[col - 1]] | bit_reverse[enemy_bits[col + 1]];
            if ((enemy_adjacent & ranks_above[low]) == 0)
                e.single_file_square[own] = static_cast<uint8_t>(high * 16 + col);
        }
    }

    e.opening =
        static_cast<int16_t>(eval_apply_weight(opening[WHITE] - opening[BLACK], eval_weight.pawn_structure));
    e.endgame =
        static_cast<int16_t>(eval_apply_weight(endgame[WHITE] - endgame[BLACK], eval_weight.pawn_structure));
    *out = e;
}

void pawn_probe(pawn_entry *out, const board *b, pawn_cache &cache) {
    eval_key_cache_probe(cache, b->pawn_key, out, [b](pawn_entry *entry) { pawn_compute(entry, b); });
}
