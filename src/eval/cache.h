// The direct-mapped caches the evaluation keeps of what it derives from one part of the position
// (the pawns, the material, the whole position): the low bits of that part's key pick the slot, the high 32
// bits are the entry's lock. Each search thread owns its caches, so they need no synchronisation.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/util.h"
#include "board/board.h"

template <typename Entry, uint32_t SIZE> struct eval_key_cache {
    static_assert(SIZE > 0 && (SIZE & (SIZE - 1)) == 0, "the slot is picked by a mask");
    Entry *entries = nullptr; // SIZE entries, or none: then every probe computes afresh
};

template <typename Entry, uint32_t SIZE> void eval_key_cache_clear(eval_key_cache<Entry, SIZE> &cache) {
    if (cache.entries != nullptr) std::memset(cache.entries, 0, SIZE * sizeof(Entry));
}

template <typename Entry, uint32_t SIZE> void eval_key_cache_free(eval_key_cache<Entry, SIZE> &cache) {
    my_release(cache.entries);
    cache.entries = nullptr;
}

// Empty entries; a cache allocated before is released rather than forgotten.
template <typename Entry, uint32_t SIZE> void eval_key_cache_alloc(eval_key_cache<Entry, SIZE> &cache) {
    eval_key_cache_free(cache);
    cache.entries = static_cast<Entry *>(my_malloc(SIZE * sizeof(Entry)));
    eval_key_cache_clear(cache);
}

// The slot key maps to, or nullptr for a cache that holds no tables; the slot's entry belongs to key
// when its lock is eval_key_lock(key).
template <typename Entry, uint32_t SIZE>
inline Entry *eval_key_cache_slot(eval_key_cache<Entry, SIZE> &cache, hash_key key) {
    return cache.entries == nullptr ? nullptr : &cache.entries[key & (SIZE - 1)];
}
// Asks the processor for key's slot ahead of its probe.
template <typename Entry, uint32_t SIZE>
inline void eval_key_cache_prefetch(const eval_key_cache<Entry, SIZE> &cache, hash_key key) {
    if (cache.entries != nullptr) __builtin_prefetch(&cache.entries[key & (SIZE - 1)]);
}
constexpr uint32_t eval_key_lock(hash_key key) {
    return static_cast<uint32_t>(key >> 32);
}

// The entry for key: the cached one when its lock matches, else compute(out) stored in its slot.
template <typename Entry, uint32_t SIZE, typename Compute>
inline void eval_key_cache_probe(eval_key_cache<Entry, SIZE> &cache, hash_key key, Entry *out,
                                 Compute compute) {
    const uint32_t lock = eval_key_lock(key);
    Entry *slot = eval_key_cache_slot(cache, key);
    if (slot == nullptr) {
        compute(out);
        out->lock = lock;
        return;
    }
    if (slot->lock == lock) {
        *out = *slot;
        return;
    }
    compute(out);
    out->lock = lock;
    *slot = *out;
}
