#pragma once
// Playback of a keyed run: its marks sounded with the recorded gaps between
// them, so that the sender hears their own rhythm. Entry 0 and the repeated
// final interval are never played.

#include "keying/KeyedRun.h"

#include <cstdint>
#include <functional>

class KeyedRunPlayer {
public:
    struct Hooks {
        std::function<void()> toneOn;
        std::function<void()> toneOff;
        /// Lets pending messages run once (the ticks count the countdown down).
        std::function<void()> pump;
        /// A countdown of `ms` has begun: the clock wakes the pump when it
        /// runs out (optional).
        std::function<void(int32_t ms)> countdownStarted;
    };

    /// Every tick of the 1-ms timer: the countdown by one (16-bit, wrapping).
    void countTicks(int32_t ticks) { playbackCountdown = uint16_t(playbackCountdown - ticks); }

    /// Marks 1, 3, 5, ... each followed by its gap, until all are played or
    /// playbackStop is set. The tone is off on return.
    void play(const KeyedRun& run, const Hooks& hooks);

    bool playing() const { return playing_; }

    uint16_t playbackCountdown = 0;
    bool playbackStop = false;

private:
    /// Pumps until the countdown has run out (below 1, or past 0 to above
    /// 60000) or a stop is asked for; at least once.
    void wait(const Hooks& hooks);

    bool playing_ = false;
};
