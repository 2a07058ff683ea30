// The shared transposition table: sizing, clearing, generations, probe and
// store with the replacement rule, the fullness report, planting principal
// variations and the score conversions.
#include "search/tt.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

#include "board/make_move.h"
#include "board/move.h"
#include "base/util.h"
#include "search/pv.h"
#include "search/score.h"

static_assert(SCORE_MATE < 32767, "a mate score fits the 16-bit value field");

namespace {

constexpr size_t TABLE_ALIGNMENT = size_t{2} << 20;

constexpr auto RELAXED = std::memory_order_relaxed;

// A C++ library without std::atomic_ref (the WebAssembly build's) gets the compiler's builtins,
// which are the same relaxed accesses.
#ifdef __cpp_lib_atomic_ref
template <typename T> inline T field_load(T &field) {
    return std::atomic_ref<T>(field).load(RELAXED);
}
template <typename T> inline void field_store(T &field, T value) {
    std::atomic_ref<T>(field).store(value, RELAXED);
}
#else
template <typename T> inline T field_load(T &field) {
    return __atomic_load_n(&field, __ATOMIC_RELAXED);
}
template <typename T> inline void field_store(T &field, T value) {
    __atomic_store_n(&field, value, __ATOMIC_RELAXED);
}
#endif

void compute_ages(tt_table &t) {
    const int g = t.generation.load(RELAXED);
    for (int i = 0; i < 16; ++i) t.age[i].store((g - i) & 15, RELAXED);
}

// The search thread whose counter this system thread's stores bump. Per system thread rather than
// handed down: every store would otherwise carry the thread's id through the whole node search, for
// a count that only the fullness report reads.
thread_local int counter_slot = 0;

// Counts an entry as written in this generation. Only the counter's own thread writes it; the
// counts feed the fullness report alone.
inline void count_used(tt_table &t) {
    std::atomic<int> &count = t.used[counter_slot].count;
    count.store(count.load(RELAXED) + 1, RELAXED);
}

void clear_used(tt_table &t) {
    for (auto &counter : t.used) counter.count.store(0, RELAXED);
}

// The entry fields are 8 and 16 bits wide; values outside them are saturated
// rather than wrapped (a wrapped value or depth would be a wrong result).
inline int8_t depth_field(int depth) {
    return static_cast<int8_t>(std::clamp(depth, -128, 127));
}
inline int16_t value_field(int value) {
    return static_cast<int16_t>(std::clamp(value, -32767, 32767));
}

} // namespace

void tt_set_thread(int id) {
    counter_slot = id >= 0 && id < TT_COUNTER_SLOTS ? id : 0;
}

int tt_used(const tt_table &t) {
    int total = 0;
    for (const auto &counter : t.used) total += counter.count.load(RELAXED);
    return total;
}

uint32_t tt_entry_count_for(int megabytes) {
    if (megabytes < 4) megabytes = 16;
    if (megabytes > TT_MAX_MB) megabytes = TT_MAX_MB;
    const uint64_t entries_fit = (static_cast<uint64_t>(megabytes) << 20) / sizeof(tt_entry);
    uint64_t p = 1;
    while (p * 2 <= entries_fit) p *= 2;
    return static_cast<uint32_t>(p);
}

void tt_allocate_megabytes(tt_table &t, int megabytes) {
    tt_release(t); // an earlier array is never leaked
    const uint32_t p = tt_entry_count_for(megabytes);
    assert(p >= 4 && (p & (p - 1)) == 0); // key & mask picks a cluster inside the array
    t.size = p + 3;
    t.mask = p - 1;
    // Probes land anywhere in the array, so on a table of many megabytes nearly every probe
    // misses the address-translation cache. Aligned to 2 MB, the array can be backed by large
    // pages where the system offers them on request, which saves most of those misses. Only the
    // pages that are touched become resident, so the slack costs address space, not memory.
    const size_t bytes = static_cast<size_t>(t.size) * sizeof(tt_entry);
    t.block = my_malloc(bytes + TABLE_ALIGNMENT);
    const uintptr_t start =
        (reinterpret_cast<uintptr_t>(t.block) + TABLE_ALIGNMENT - 1) & ~(TABLE_ALIGNMENT - 1);
    t.entries = reinterpret_cast<tt_entry *>(start);
    // Only the whole large pages inside the array.
    if (bytes >= TABLE_ALIGNMENT) my_advise_large_pages(t.entries, bytes & ~(TABLE_ALIGNMENT - 1));
    tt_clear(t);
}

void tt_release(tt_table &t) {
    if (t.block != nullptr) my_release(t.block);
    t.block = nullptr;
    t.entries = nullptr;
    t.size = 0;
    t.mask = 0;
}

void tt_clear(tt_table &t) {
    t.generation.store(0, RELAXED);
    compute_ages(t);
    clear_used(t);
    // Runs only while no search does, so plain writes are safe here. A large table is cleared by
    // several threads at once: the first touch of every page costs more than the writes, and the
    // system serves the page faults of several processors in parallel.
    const uint32_t size = t.size;
    tt_entry *entries = t.entries;
    const auto clear_range = [entries](uint32_t begin, uint32_t end) {
        const tt_entry cleared = {0, 0, TT_DEPTH_CLEARED, 0, 0};
        for (uint32_t i = begin; i < end; ++i) entries[i] = cleared;
    };
    constexpr uint32_t ENTRIES_PER_WORKER = 1u << 22; // 64 MB
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const uint32_t workers = std::min<uint32_t>({hardware, 64u, size / ENTRIES_PER_WORKER + 1});
    std::vector<std::thread> helpers;
    const uint32_t share = size / workers;
    for (uint32_t w = 1; w < workers; ++w) {
        try {
            helpers.emplace_back(clear_range, w * share, w + 1 == workers ? size : (w + 1) * share);
        } catch (const std::system_error &) {
            clear_range(w * share, w + 1 == workers ? size : (w + 1) * share); // this thread does it
        }
    }
    clear_range(0, workers > 1 ? share : size);
    for (std::thread &helper : helpers) helper.join();
}

void tt_next_generation(tt_table &t) {
    t.generation.store((t.generation.load(RELAXED) + 1) & 15, RELAXED);
    compute_ages(t);
    clear_used(t);
}

bool tt_probe(tt_table &t, hash_key key, tt_hit *hit) {
    if (t.entries == nullptr) return false;
    tt_entry *cluster = t.entries + (key & t.mask);
    for (int i = 0; i < 4; ++i) {
        tt_entry &e = cluster[i];
        if (field_load(e.key) != key) continue;
        hit->move = field_load(e.move);
        hit->depth = field_load(e.depth);
        hit->bound = field_load(e.gen_bound) & TT_BOUND_EXACT;
        hit->value = field_load(e.value);
        return true;
    }
    return false;
}

void tt_store(tt_table &t, hash_key key, move best_move, int depth, int bound, int value) {
    assert(bound >= TT_BOUND_NONE && bound <= TT_BOUND_EXACT);
    if (t.entries == nullptr) return;
    const int generation = t.generation.load(RELAXED);
    tt_entry *cluster = t.entries + (key & t.mask);
    const int8_t new_depth = depth_field(depth);

    for (int i = 0; i < 4; ++i) {
        tt_entry &e = cluster[i];
        if (field_load(e.key) != key) continue;
        const uint8_t old_gen_bound = field_load(e.gen_bound);
        if ((old_gen_bound >> 4) != generation) count_used(t);
        if (field_load(e.depth) > new_depth) {
            // A deeper result stays; it only gains a move it lacked.
            if (field_load(e.move) == MOVE_NONE) field_store(e.move, best_move);
            field_store(e.gen_bound,
                        static_cast<uint8_t>(generation << 4 | (old_gen_bound & TT_BOUND_EXACT)));
            return;
        }
        if (best_move != MOVE_NONE) field_store(e.move, best_move);
        field_store(e.depth, new_depth);
        field_store(e.gen_bound, static_cast<uint8_t>(generation << 4 | (bound & TT_BOUND_EXACT)));
        field_store(e.value, value_field(value));
        return;
    }

    // No entry of this position: replace the oldest, then shallowest, then
    // the one with the smallest bound code; the first of equals.
    tt_entry *victim = cluster;
    int victim_score = 0;
    for (int i = 0; i < 4; ++i) {
        tt_entry &e = cluster[i];
        const int gen_bound = field_load(e.gen_bound);
        const int score = (t.age[gen_bound >> 4].load(RELAXED) * 256 - field_load(e.depth)) * 4 -
                          (gen_bound & TT_BOUND_EXACT);
        if (i == 0 || score > victim_score) {
            victim = &e;
            victim_score = score;
        }
    }
    if ((field_load(victim->gen_bound) >> 4) != generation) count_used(t);
    field_store(victim->key, static_cast<uint64_t>(key));
    field_store(victim->move, best_move);
    field_store(victim->depth, new_depth);
    field_store(victim->gen_bound, static_cast<uint8_t>(generation << 4 | (bound & TT_BOUND_EXACT)));
    field_store(victim->value, value_field(value));
}

double tt_fullness_per_mille(const tt_table &t) {
    // With no table yet there is nothing in it.
    return t.size == 0 ? 0.0 : static_cast<double>(tt_used(t)) / t.size * 1000.0;
}

// Plays the line's moves one by one, at most `remaining` of them, so a line
// without its terminator cannot run past its array.
static void plant_line(tt_table &t, const move *pv, int remaining, board *b) {
    if (remaining <= 0) return;
    const move m = pv[0];
    if (m == MOVE_NONE || m == MOVE_NULL) return;
    undo_info undo;
    board_play_move(b, m, &undo);
    plant_line(t, pv + 1, remaining - 1, b);
    board_take_back(b, m, &undo);
    tt_store(t, b->position_key, m, TT_DEPTH_PV, TT_BOUND_NONE, -SCORE_MATE);
}

void pv_to_tt(tt_table &t, const move *pv, board *b) {
    plant_line(t, pv, PV_LINE_SIZE - 1, b);
}

// Mate scores and table wins and losses move by one per ply; other scores beyond TT_LARGE_SCORE (a
// decisive material edge) by 40 per ply, so that a nearer win keeps ranking above a farther one.
constexpr int TT_LARGE_SCORE = 3000;
constexpr int TT_LARGE_SCORE_STEP = 40;

int score_to_tt(int value, int height) {
    assert(height >= 0 && height <= HEIGHT_LIMIT);
    if (score_is_tablebase(value)) return value > 0 ? value + height : value - height;
    if (value > SCORE_MATE_BOUND) return value + height;
    if (value > TT_LARGE_SCORE && value < SCORE_MATE_BOUND) return value + TT_LARGE_SCORE_STEP * height;
    if (value < -SCORE_MATE_BOUND) return value - height;
    if (value < -TT_LARGE_SCORE && value > -SCORE_MATE_BOUND) return value - TT_LARGE_SCORE_STEP * height;
    return value;
}

int score_from_tt(int value, int height) {
    assert(height >= 0 && height <= HEIGHT_LIMIT);
    if (score_is_tablebase(value)) return value > 0 ? value - height : value + height;
    if (value > SCORE_MATE_BOUND) return value - height;
    if (value > TT_LARGE_SCORE && value < SCORE_MATE_BOUND) return value - TT_LARGE_SCORE_STEP * height;
    if (value < -SCORE_MATE_BOUND) return value + height;
    if (value < -TT_LARGE_SCORE && value > -SCORE_MATE_BOUND) return value + TT_LARGE_SCORE_STEP * height;
    return value;
}
