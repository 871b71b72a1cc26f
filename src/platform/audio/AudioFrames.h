#pragma once
// Positions and counts in the output stream.
//
// Every sink plays one mono stream at 48 kHz. A time stamp in whole
// milliseconds falls on a whole frame: 48 frames per millisecond.

#include "platform/Clock.h"

#include <compare>
#include <cstdint>

/// Sample rate of the output stream of every sink.
inline constexpr int kOutputRateHz = 48000;

/// Output frames per millisecond.
inline constexpr int64_t kFramesPerMs = kOutputRateHz / 1000;

/// A position or a count in the output stream, in frames (one mono sample each).
class Frames {
public:
    constexpr Frames() = default;
    constexpr explicit Frames(int64_t count) : count_(count) {}

    /// The frame of a point in time `ms` after the stream's origin.
    static constexpr Frames fromMs(TimeMs ms) { return Frames(ms * kFramesPerMs); }

    constexpr int64_t count() const { return count_; }
    constexpr double ms() const { return double(count_) / double(kFramesPerMs); }

    constexpr Frames& operator+=(Frames other)
    {
        count_ += other.count_;
        return *this;
    }
    friend constexpr Frames operator+(Frames a, Frames b) { return Frames(a.count_ + b.count_); }
    friend constexpr Frames operator-(Frames a, Frames b) { return Frames(a.count_ - b.count_); }
    friend constexpr auto operator<=>(Frames a, Frames b) = default;

private:
    int64_t count_ = 0;
};
