#pragma once
// The band-limited unit step that every edge of the speaker's square wave is
// drawn with: the running integral of a Kaiser-windowed sinc low-pass
// (cut-off 21 kHz at 48 kHz, stop band about 80 dB down), sampled at
// kBandLimitedStepPhases points per frame from -kBandLimitedStepHalfWidth to
// +kBandLimitedStepHalfWidth frames around the edge.
//
// A constant of the program: computed once at build time (tables/
// MakeBandLimitedStep.cpp), so that no render pays for it at its start.

#include <cstddef>

inline constexpr int kBandLimitedStepHalfWidth = 32;
inline constexpr int kBandLimitedStepPhases = 256;
inline constexpr size_t kBandLimitedStepPoints = 2 * kBandLimitedStepHalfWidth * kBandLimitedStepPhases + 1;

extern const float kBandLimitedStep[kBandLimitedStepPoints];
