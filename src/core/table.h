// Fixed tables indexed from 1, as the model describes them. An index outside
// the table raises "Subscript out of range" (9) instead of touching memory.
#pragma once

#include <array>
#include <cmath>

#include "core/errors.h"

namespace zanto {

inline int tableIndex(double i, int size) {
    // Indices are held as single values; they convert by rounding like every
    // whole-number conversion of the program.
    if (!(i >= 0.5 && i < size + 0.5)) throw RuntimeFailure{error::kSubscriptOutOfRange};
    int k = static_cast<int>(std::nearbyint(i));
    if (k < 1 || k > size) throw RuntimeFailure{error::kSubscriptOutOfRange};
    return k - 1;
}

template <typename T, int N>
struct Table {
    std::array<T, N> items{};
    T& operator()(double i) { return items[tableIndex(i, N)]; }
    const T& operator()(double i) const { return items[tableIndex(i, N)]; }
    static constexpr int size() { return N; }
    void fill(const T& v) { items.fill(v); }
};

template <typename T, int R, int C>
struct Grid {
    std::array<T, R * C> items{};
    T& operator()(double r, double c) { return items[tableIndex(r, R) * C + tableIndex(c, C)]; }
    const T& operator()(double r, double c) const { return items[tableIndex(r, R) * C + tableIndex(c, C)]; }
    static constexpr int rows() { return R; }
    static constexpr int columns() { return C; }
};

}  // namespace zanto
