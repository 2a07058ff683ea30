// Pawn structure: the rank-mask tables, the pawn-structure term and the
// per-thread pawn table.
#include "eval/pawn.h"

#include <cstring>

#include "eval/eval.h"
#include "uci/option.h"
#include "base/util.h"

// The number of search threads, owned by the search threads module.
extern int thread_count;

int32_t ranks_below[16];
int32_t ranks_at_or_below[16];
int32_t ranks_above[16];
int32_t ranks_at_or_above[16];
int32_t ranks_ahead_1[16];
int32_t ranks_ahead_2[16];
int32_t ranks_ahead_3[16];
int32_t first_bit[256];
int32_t last_bit[256];
int32_t bit_count[256];
int32_t bit_reverse[256];

int32_t passer_rank_factor[16];
int32_t connected_rank_bonus[16];
int32_t connected_file_bonus[16];

pawn_table pawn_tables[64];
int32_t pawn_structure_weight = 256;

// Number of tables pawn_alloc made, so that pawn_free knows them all.
static int pawn_allocated = 0;

// Board rows 4..11 are ranks 1..8 (or files a..h for columns).
constexpr int FIRST_ROW = 4;
constexpr int LAST_ROW = 11;

void pawn_bits_init() {
    for (int row = 0; row < 16; row++) {
        ranks_below[row] = ranks_at_or_below[row] = 0;
        ranks_above[row] = ranks_at_or_above[row] = 0;
        ranks_ahead_1[row] = ranks_ahead_2[row] = ranks_ahead_3[row] = 0;
    }
    for (int row = FIRST_ROW; row <= LAST_ROW; row++) {
        const int k = row - FIRST_ROW;
        ranks_below[row] = (1 << k) - 1;
        ranks_at_or_below[row] = (1 << (k + 1)) - 1;
        ranks_above[row] = 0xFF & ~ranks_at_or_below[row];
        ranks_at_or_above[row] = 0xFF & ~ranks_below[row];
        for (int ahead = 1; ahead <= 3; ahead++) {
            const int bits = (k + ahead <= 7) ? 1 << (k + ahead) : 0;
            if (ahead <= 1) ranks_ahead_1[row] |= bits;
            if (ahead <= 2) ranks_ahead_2[row] |= bits;
            ranks_ahead_3[row] |= bits;
        }
    }
    for (int mask = 0; mask < 256; mask++) {
        int count = 0, lowest = -1, highest = -1, reversed = 0;
        for (int k = 0; k < 8; k++) {
            if (!(mask & (1 << k))) continue;
            count++;
            if (lowest < 0) lowest = k;
            highest = k;
            reversed |= 1 << (7 - k);
        }
        bit_count[mask] = count;
        bit_reverse[mask] = reversed;
        first_bit[mask] = lowest < 0 ? LAST_ROW : FIRST_ROW + lowest;
        last_bit[mask] = highest < 0 ? FIRST_ROW : FIRST_ROW + highest;
    }
}

void pawn_read_options() {
    pawn_structure_weight = eval_percent_weight(option_int("Pawn Structure"));
}

void pawn_init() {
    pawn_read_options();
    static constexpr int32_t passer[8] = {0, 0, 0, 26, 77, 154, 256, 0};
    static constexpr int32_t connected_rank[8] = {0, 0, 0, 2, 4, 8, 20, 0};
    static constexpr int32_t connected_file[8] = {0, 0, 1, 2, 2, 1, 0, 0};
    for (int i = 0; i < 16; i++)
        passer_rank_factor[i] = connected_rank_bonus[i] = connected_file_bonus[i] = 0;
    for (int k = 0; k < 8; k++) {
        passer_rank_factor[FIRST_ROW + k] = passer[k];
        connected_rank_bonus[FIRST_ROW + k] = connected_rank[k];
        connected_file_bonus[FIRST_ROW + k] = connected_file[k];
    }
    // Tables of an earlier set-up are released rather than forgotten.
    pawn_free();
    for (pawn_table &t : pawn_tables) t = pawn_table{nullptr, 0, 0};
}

void pawn_alloc() {
    // The count is bounded to 1..64 so that the descriptor array is never overrun.
    const int count = thread_count < 1 ? 1 : thread_count > 64 ? 64 : thread_count;
    pawn_free();
    for (int i = 0; i < count; i++) {
        pawn_tables[i].size = PAWN_TABLE_SIZE;
        pawn_tables[i].mask = PAWN_TABLE_SIZE - 1;
        pawn_tables[i].entries = static_cast<pawn_entry *>(my_malloc(PAWN_TABLE_SIZE * sizeof(pawn_entry)));
        pawn_clear(i);
    }
    pawn_allocated = count;
}

void pawn_clear(int thread_id) {
    pawn_table &t = pawn_tables[thread_id];
    if (t.entries != nullptr) std::memset(t.entries, 0, t.size * sizeof(pawn_entry));
}

void pawn_free() {
    for (int i = 0; i < pawn_allocated; i++) {
        if (pawn_tables[i].entries != nullptr) my_release(pawn_tables[i].entries);
        pawn_tables[i] = pawn_table{nullptr, 0, 0};
    }
    pawn_allocated = 0;
}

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
        static_cast<int16_t>(eval_apply_weight(opening[WHITE] - opening[BLACK], pawn_structure_weight));
    e.endgame =
        static_cast<int16_t>(eval_apply_weight(endgame[WHITE] - endgame[BLACK], pawn_structure_weight));
    *out = e;
}

void pawn_probe(pawn_entry *out, const board *b, int thread_id) {
    const pawn_table &t = pawn_tables[thread_id];
    const uint32_t lock = static_cast<uint32_t>(b->pawn_key >> 32);
    // Without a table (before pawn_alloc) the entry is computed every time.
    if (t.entries == nullptr) {
        pawn_compute(out, b);
        out->lock = lock;
        return;
    }
    pawn_entry *slot = &t.entries[b->pawn_key & t.mask];
    if (slot->lock == lock) {
        *out = *slot;
        return;
    }
    pawn_compute(out, b);
    out->lock = lock;
    *slot = *out;
}
