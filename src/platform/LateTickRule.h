#pragma once
// How late a tick may keep its nominal time.
//
// A tick handler runs with "now" = the tick's nominal time, so a GUI thread
// that is merely late (a few milliseconds) changes no keyed duration: the
// sound places every write by its time stamp, a look-ahead later. A stall is
// different. When the GUI thread is held up for longer than the sound's
// look-ahead can absorb, the ticks that fell due meanwhile would arrive as a
// burst of writes whose frames have already been played: the sound could
// only play them at once, merging and dropping elements.
//
// So a tick (or a posted or scheduled action) delivered more than `maxLagMs`
// after its nominal time is re-based: its handler sees the actual time. A
// sequencer tick then restarts its period from that late moment, exactly as
// the original multimedia timer did when its message was dispatched late:
// the element in progress stretches by the stall, and every later element
// keeps its exact duration. After a re-base, nominal times never go back
// behind it. Without a limit (the default, and always in virtual time unless
// a test asks for it) nominal times are handed out unchanged.

#include "platform/Clock.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

class LateTickRule {
public:
    void setMaxLagMs(std::optional<TimeMs> maxLagMs) { maxLagMs_ = maxLagMs; }
    std::optional<TimeMs> maxLagMs() const { return maxLagMs_; }

    /// The time a handler delivered at `actualMs` sees for an item due at `nominalMs`.
    TimeMs nominalFor(TimeMs nominalMs, TimeMs actualMs)
    {
        if (maxLagMs_ && actualMs - nominalMs > *maxLagMs_) {
            nominalMs = actualMs;
            floorMs_ = std::max(floorMs_, actualMs);
            ++rebases_;
        }
        return std::max(nominalMs, floorMs_);
    }

    /// How many deliveries were re-based so far.
    uint64_t rebases() const { return rebases_; }

private:
    std::optional<TimeMs> maxLagMs_;
    TimeMs floorMs_ = std::numeric_limits<TimeMs>::min();
    uint64_t rebases_ = 0;
};
