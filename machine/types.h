// Fixed-width names used throughout the machine core.
#pragma once

#include <cstdint>

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef int32_t i32;

// An array indexed from Lo to Hi inclusive, for tables whose natural index
// runs below zero (column -1 of the row buffers, y from -4 of the bitmap
// offsets). The offset folds into the address computation at compile time.
template <typename T, int Lo, int Hi>
struct OffsetArray {
    T data[Hi - Lo + 1];
    T &operator[](int i) { return data[i - Lo]; }
    const T &operator[](int i) const { return data[i - Lo]; }
    static constexpr int lo = Lo;
    static constexpr int hi = Hi;
};
