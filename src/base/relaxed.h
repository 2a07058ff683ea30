// A value several threads read while one writes it, where no other data hangs on its order: an
// atomic read and written relaxed, and copied like a plain value (so that a record holding it can
// be cleared or copied by one assignment while no other thread touches it).
#pragma once

#include <atomic>

template <class T> struct relaxed {
    std::atomic<T> value;

    constexpr relaxed(T initial = T{}) : value(initial) {}
    relaxed(const relaxed &other) : value(other.load()) {}
    relaxed &operator=(const relaxed &other) {
        store(other.load());
        return *this;
    }
    relaxed &operator=(T v) {
        store(v);
        return *this;
    }
    operator T() const { return load(); }

    T load(std::memory_order order = std::memory_order_relaxed) const { return value.load(order); }
    void store(T v, std::memory_order order = std::memory_order_relaxed) { value.store(v, order); }
};
