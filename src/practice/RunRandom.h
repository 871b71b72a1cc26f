#pragma once
// The random generator of a practice run: one per run, seeded from the clock
// when the run starts (tests and quillbox-cli give the seed). Random(n) is a
// uniform integer 0..n-1, drawn the same way on every platform, so a seed
// always gives the same run.

#include "platform/UniformDraw.h"

#include <cstdint>
#include <random>

class RunRandom {
public:
    explicit RunRandom(uint64_t seed = 1) : engine_(seed) {}
    virtual ~RunRandom() = default;
    void seed(uint64_t value) { engine_.seed(value); }

    /// Uniform 0..n-1; 0 for n <= 0. Rejection keeps the draw unbiased.
    /// (Virtual so that a test can script the draws.)
    virtual int32_t Random(int32_t n) { return uniformBelow(engine_, n); }

private:
    std::mt19937_64 engine_;
};

/// The set selection's draws (which set a group starts with) come from a
/// generator of their own, seeded from the run's seed, in the window and in
/// quillbox-cli alike.
inline uint64_t SetSelectionSeed(uint64_t runSeed)
{
    return runSeed ^ 0x9E3779B97F4A7C15ull;
}
