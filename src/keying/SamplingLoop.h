#pragma once
// The sampling loop of send mode: the key's events, the millisecond tick
// counters, the sidetone and the recording of the keyed run.
//
// The loop does not poll. Every key edge arrives as an event with the time it
// happened, and every tick of the 1-ms timer as an event with its nominal
// time. The counters advance by whole milliseconds from one time stamp to the
// next, so an interval is counted exactly as a tick every millisecond would
// have counted it, whether the window handled the event at once or a little
// late; and the timeout of a long pause falls on its exact millisecond.
//
// Port byte semantics of the game port are kept: 0xF0 with the key up, 0xE0
// with it down (bit 4, active low).

#include "platform/Clock.h"

#include <cstddef>
#include <cstdint>

class KeyDecoder;
class KeyedRun;

/// What the loop asks of the window and the sound.
class SamplingHooks {
public:
    virtual ~SamplingHooks() = default;
    virtual void ToneOn() = 0;
    virtual void ToneOff() = 0;
    /// The key went down at `atMs`: the tick source (re)starts its period there.
    virtual void startTicks(TimeMs atMs) = 0;
    /// One tick's drawing work (the live oscillogram), after its counters.
    virtual void liveStep() = 0;
    /// The keyed run is full: no further transition is recorded.
    virtual void recordingFull() = 0;
};

class SamplingLoop {
public:
    static constexpr uint16_t kKeyUpByte = 0xF0;
    static constexpr uint16_t kKeyDownByte = 0xE0;
    static constexpr uint16_t kKeyBit = 0x10;

    SamplingLoop(KeyedRun& run, KeyDecoder& decoder, SamplingHooks& hooks)
        : run_(run), decoder_(decoder), hooks_(hooks) {}

    /// The start of send mode: counters 0, the key as it is now. A key that
    /// is already down is waited out: its release counts as no event, so the
    /// run still starts with a key-up entry followed by a mark.
    void arm(bool keyDown);

    /// The key went down or up at `atMs`.
    void keyEdge(bool down, TimeMs atMs);

    /// A tick of the 1-ms timer with nominal time `atMs`: the counters move
    /// on by every millisecond since the last tick counted.
    void tick(TimeMs atMs);

    /// The end button: records the interval in progress and asks for the
    /// last pass. Returns the index of the entry it recorded.
    size_t requestEnd();

    /// The last pass after the end button (the key as it is now), if no
    /// event has made it yet. Returns whether the loop has finished.
    bool finishPass(bool keyDown);

    /// The loop has made its last pass.
    bool finished() const { return finished_; }
    /// Counting has begun (the first key-down was seen).
    bool ticking() const { return ticking_; }
    /// A key held at the start is being waited out.
    bool waitingForRelease() const { return waitingForRelease_; }
    bool keyDown() const { return (lastPortByte & kKeyBit) == 0; }
    /// The time up to which the milliseconds have been counted.
    TimeMs countedToMs() const { return countedToMs_; }

    /// The longest interval recorded: 7 × the threshold.
    int32_t recordingCap() const;

    // Send-mode state; ticks are milliseconds.
    uint16_t lastPortByte = kKeyUpByte;
    int32_t sinceEventTicks = 0;
    int32_t elementTicks = 0;
    int32_t idleTicks = 0;
    bool longGap = false;
    bool sendModeStopRequest = false;

private:
    /// One processed pass of the loop with the port byte `x`.
    void pass(uint16_t x);
    /// One tick: counters, timeout, drawing; a timeout pass if it fell due.
    void tickStep();
    void advanceTo(TimeMs atMs);
    void record(int32_t durationMs);

    KeyedRun& run_;
    KeyDecoder& decoder_;
    SamplingHooks& hooks_;
    TimeMs countedToMs_ = 0;   // ticks are counted up to this time
    uint16_t byteBeforeEnd_ = kKeyUpByte;   // the port byte when the end button was clicked
    bool ticking_ = false;
    bool waitingForRelease_ = false;
    bool finished_ = false;
    bool fullReported_ = false;
};
