#pragma once
// Turns the time stamp a window system puts on an input event into the
// program's clock.
//
// The window system stamps each event when the hardware reported it, on a
// clock of its own (X server time, compositor time). The window receives the
// event later, by however long the GUI thread was busy. The smallest
// difference seen between receipt and stamp is the offset of the two clocks
// (plus the shortest delivery); stamp + offset is then the time of the event
// on the program's clock, never later than its receipt.

#include "platform/Clock.h"

#include <cstdint>
#include <optional>

class EventTimeMapper {
public:
    /// A difference this much larger than the smallest seen means the event
    /// clock was reset or wrapped: start afresh from the new difference.
    static constexpr TimeMs kResetMs = 2000;

    /// `stampMs` is the event's time stamp (0: none; then the receipt time is
    /// all there is), `receivedMs` the program's clock when it arrived.
    TimeMs eventTime(uint64_t stampMs, TimeMs receivedMs)
    {
        if (stampMs == 0)
            return receivedMs;
        const TimeMs difference = receivedMs - TimeMs(stampMs);
        if (!offset_ || difference < *offset_ || difference > *offset_ + kResetMs)
            offset_ = difference;
        return TimeMs(stampMs) + *offset_;
    }

private:
    std::optional<TimeMs> offset_;
};
