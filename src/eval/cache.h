// The direct-mapped caches the evaluation keeps of what it derives from one part of the position
// (the pawns, the material): the low bits of that part's key pick the slot, the high 32 bits are
// the entry's lock. Each search thread owns its caches, so they need no synchronisation.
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

// The entry for key: the cached one when its lock matches, else compute(out) stored in its slot.
template <typename Entry, uint32_t SIZE, typename Compute>
inline void eval_key_cache_probe(eval_key_cache<Entry, SIZE> &cache, hash_key key, Entry *out,
                                 Compute compute) {
    const uint32_t lock = static_cast<uint32_t>(key >> 32);
    if (cache.entries == nullptr) {
        compute(out);
        out->lock = lock;
        return;
    }
    Entry *slot = &cache.entries[key & (SIZE - 1)];
    if (slot->lock == lock) {
        *out = *slot;
        return;
    }
    compute(out);
    out->lock = lock;
    *slot = *out;
}
