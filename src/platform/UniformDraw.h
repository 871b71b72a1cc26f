#pragma once
// A uniform integer from a 64-bit random engine, reduced by our own
// arithmetic: the standard distributions may give other numbers on another
// standard library, and a seed must give the same draws everywhere.

#include <cstdint>

/// Uniform 0..n-1; 0 for n <= 1. Rejection keeps the draw unbiased.
template <class Engine64>
int32_t uniformBelow(Engine64& engine, int32_t n)
{
    if (n <= 1)
        return 0;
    const uint64_t range = uint64_t(n);
    const uint64_t limit = UINT64_MAX - UINT64_MAX % range;
    uint64_t x;
    do {
        x = engine();
    } while (x >= limit);
    return int32_t(x % range);
}
