#pragma once
// The record through which producers hand characters to the send sequencer.
// Everything in it is touched on the GUI thread only.

#include "engine/MorseTable.h"
#include "platform/Clock.h"

#include <cstdint>

struct SequencerState {
    uint8_t nextChar = 0;          ///< the producer's character slot
    MorsePattern pattern;          ///< the pattern being keyed
    int16_t elementIndex = 0;      ///< position in pattern, from 1; 0 = before the first
    bool charTaken = false;        ///< the sequencer has loaded nextChar
    bool betweenChars = true;      ///< no character is being keyed (true during a word space)
    bool acceptChars = false;      ///< a new pattern may be loaded when the current one ends
    bool sendEnabled = false;      ///< the tick does more than the start signal
    bool dotOn = false;
    bool dashOn = false;
    bool wordSpaceSent = false;    ///< the next character follows without a character gap
    bool skipCharGap = false;      ///< the next pattern is loaded without a character gap
    bool startSignalActive = false;
    int16_t startStep = 0;
    bool timingDirty = false;      ///< ElementTiming must be recomputed at the next tick
    int16_t speedBpm = 200;
    int16_t toneHz = 666;          ///< the speaker frequency
    bool stopRequested = false;
    bool quitRequested = false;
    double runStartTime = 0.0;     ///< the run clock (RunClockDays) when the run began
    /// Milliseconds of a silence longer than the timer's 16-bit interval that
    /// are still to wait after the current interval.
    int32_t holdMs = 0;
};

/// State of a practice run.
enum class RunState : uint8_t { Idle = 0, Running = 1, Paused = 2 };

/// The clock of a run's elapsed time, in days: the monotonic clock, so that a
/// run across midnight keeps its time and speed.
inline double RunClockDays(const Clock& clock)
{
    return double(clock.nowMs()) / kMsPerDay;
}
