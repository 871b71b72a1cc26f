#pragma once
// The program's one source of time.
//
// Every part of Quillbox that needs "now" asks a Clock; nothing reads the
// system clock on its own. In a tick handler "now" is the tick's nominal time,
// so durations computed from it never drift, however late the handler runs.

#include <cstdint>

/// Milliseconds on the program's monotonic clock.
using TimeMs = int64_t;

/// Milliseconds in one day, for converting to and from fractions of a day.
inline constexpr double kMsPerDay = 86'400'000.0;

class Clock {
public:
    virtual ~Clock() = default;

    /// Monotonic milliseconds. While a tick handler runs: that tick's nominal time.
    virtual TimeMs nowMs() const = 0;

    /// Time of day as a fraction of a day (0 = midnight, 0.5 = noon), moving in
    /// step with nowMs().
    virtual double timeOfDay() const = 0;
};
