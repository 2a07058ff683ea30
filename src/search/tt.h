// The transposition table shared by all search threads: clusters of four
// 16-byte entries indexed by the low bits of the position key, the
// replacement rule, generations and ages, the fullness report, planting a
// principal variation, and the score conversions between root-relative
// values and the height-independent values the table stores.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/board.h"
#include "board/move.h"

// Largest table in megabytes: 16384 in the 64-bit programs, 1024 in the 32-bit ones.
constexpr int TT_MAX_MB = sizeof(void *) >= 8 ? 16384 : 1024;

// Bound codes kept in the low two bits of gen_bound.
constexpr int TT_BOUND_NONE = 0;
constexpr int TT_BOUND_UPPER = 1;
constexpr int TT_BOUND_LOWER = 2;
constexpr int TT_BOUND_EXACT = 3;

// Depth codes of entries that hold no search result.
constexpr int TT_DEPTH_CLEARED = -128;
constexpr int TT_DEPTH_PV = -127;

// One entry. Threads share the table without a lock, so every field is read
// and written on its own through a relaxed std::atomic_ref; a reader may see
// a mix of two writes, which the search tolerates (table moves are validated
// before they are played).
struct tt_entry {
    alignas(8) uint64_t key;
    ::move move;
    int8_t depth;
    uint8_t gen_bound; // generation << 4 | bound
    int16_t value;
};
static_assert(sizeof(tt_entry) == 16, "a table entry must stay 16 bytes");

constexpr int TT_COUNTER_SLOTS = 64; // one per search thread

struct tt_table {
    tt_entry *entries = nullptr; // from the first 2 MB boundary inside block
    void *block = nullptr;       // what my_malloc returned
    uint32_t size = 0;           // a power of two plus 3
    uint32_t mask = 0;           // the power of two minus 1
    std::atomic<int> generation{0};
    std::atomic<int> age[16]{};
    // Entries written or refreshed in this generation, counted per search thread and added up
    // for the fullness report: one shared counter bumped by every thread's stores would bounce
    // its cache line between the processors. Each counter has a line of its own.
    struct alignas(64) used_counter {
        std::atomic<int> count{0};
    };
    used_counter used[TT_COUNTER_SLOTS];
};

// What tt_probe hands back; value is still in the table's convention.
struct tt_hit {
    ::move move;
    int depth;
    int bound;
    int value;
};

// Number of entries (without the 3 extra ones) for a size in megabytes:
// below 4 means 16, above the build's maximum (TT_MAX_MB) means that maximum.
uint32_t tt_entry_count_for(int megabytes);

// Replaces the table by an empty one of that size.
void tt_allocate_megabytes(tt_table &t, int megabytes);
void tt_release(tt_table &t);
void tt_clear(tt_table &t);
void tt_next_generation(tt_table &t);
bool tt_probe(tt_table &t, hash_key key, tt_hit *hit);

// Asks the processor to bring the cluster of key into the cache, both of its lines (a cluster may
// start anywhere in a line): issued as soon as a child's key is known, the miss of its probe
// overlaps the work in between.
inline void tt_prefetch(const tt_table &t, hash_key key) {
    if (t.entries == nullptr) return;
    const char *cluster = reinterpret_cast<const char *>(t.entries + (key & t.mask));
    __builtin_prefetch(cluster);
    __builtin_prefetch(cluster + 4 * sizeof(tt_entry) - 1);
}
void tt_store(tt_table &t, hash_key key, move best_move, int depth, int bound, int value);
// Entries of this generation per thousand (slightly above 1000 when threads refresh one at once).
double tt_fullness_per_mille(const tt_table &t);
// Entries written or refreshed in this generation, all threads together.
int tt_used(const tt_table &t);
// Names the search thread whose stores the calling system thread makes (0 until set).
void tt_set_thread(int id);

// Stores the moves of a principal variation, ended by 0, for the positions
// they are played from, the deepest first. The board is restored on return.
void pv_to_tt(tt_table &t, const move *pv, board *b);

int score_to_tt(int value, int height);
int score_from_tt(int value, int height);
