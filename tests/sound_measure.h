// Pitch of a recorded tone, for the sound tests: the mean distance between
// rising crossings of the 128 silence level over the whole recording.
#pragma once

#include <cstddef>

#include "machine/types.h"

inline double measure_pitch(const u8 *s, size_t n, double rate) {
    long first = -1, last = -1, edges = 0;
    int prev = 0;  // sign of the last sample away from 128
    for (size_t i = 0; i < n; i++) {
        int sign = s[i] > 128 ? 1 : s[i] < 128 ? -1 : 0;
        if (sign == 0) continue;
        if (prev < 0 && sign > 0) {
            if (first < 0) first = long(i);
            last = long(i);
            edges++;
        }
        prev = sign;
    }
    if (edges < 2) return 0.0;
    return double(edges - 1) * rate / double(last - first);
}
