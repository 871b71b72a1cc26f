#pragma once
// One period of sending practice, from "start send mode" to "stop send
// mode": the keyed run, the decoder and the sampling loop, wired to the
// engine's tone output and clock; also the clock of the playback.
//
// The window's handler starts it, then pumps messages until the loop has made
// its last pass; key edges arrive inside that pump with the time they
// happened. The loop counts every millisecond from the time stamps, so it
// needs no tick each millisecond: send mode wakes only when something falls
// due, at the exact millisecond of the pause's timeout and every 60 ms while
// the live trace moves, once a second in a long pause. The playback counts its
// milliseconds the same way and wakes when a mark or a gap runs out.
// (KeyTick stays the handler of the 1-ms timer ftmTimer2, which counts the
// same milliseconds when it is enabled.)

#include "keying/KeyDecoder.h"
#include "keying/KeyedRun.h"
#include "keying/SamplingLoop.h"

#include <functional>

class MorseEngine;

class SendMode : private SamplingHooks {
public:
    /// Takes over the OnTimer handler of the engine's ftmTimer2 (KeyTick).
    explicit SendMode(MorseEngine& engine);
    ~SendMode() override;
    SendMode(const SendMode&) = delete;
    SendMode& operator=(const SendMode&) = delete;

    /// Work of each tick besides the sampling counters (the live oscillogram,
    /// the playback countdown), called for every millisecond counted.
    std::function<void()> onLiveStep;
    /// Every millisecond the timer has ticked, with its nominal time: the
    /// playback countdown. Called before the sampling loop's counters.
    std::function<void(int32_t ticks)> onTicks;
    /// Called once when the keyed run is full.
    std::function<void()> onRecordingFull;
    /// After every event has been handled (a key edge, a wake-up): the page
    /// shows what the event drew.
    std::function<void()> onEventHandled;
    /// Whether the live trace is drawn (ckbOszi); without it only the
    /// timeout wakes send mode.
    std::function<bool()> liveTraceOn;

    /// Milliseconds between two wake-ups while the live trace moves: the
    /// screen shows the trace about 17 times a second. (Under Xvfb, on a
    /// busy machine, the program took 4.3 % of a core with a picture every
    /// 10 ms, 2.2 % every 20 ms, 1.2 to 1.7 % every 50 ms and 1.0 % every
    /// 60 ms; the columns themselves are counted to the millisecond whatever
    /// the cadence.)
    static constexpr int32_t kDisplayPeriodMs = 60;
    /// Milliseconds between two wake-ups in a pause that shows nothing: the
    /// ticks since are counted then (about 15 us for a second), not all at
    /// the next key-down (an hour's pause took some 50 ms to count there).
    static constexpr int32_t kIdleCountPeriodMs = 1000;

    /// Clears the keyed run, resets the decoder and arms the loop with the
    /// key as it is now.
    void begin(bool keyDown, bool wpmMode);

    /// Pumps until the loop has made its last pass; `keyDownNow` tells the
    /// key's state for that pass.
    void run(const std::function<void()>& pump, const std::function<bool()>& keyDownNow);

    /// Whether a period is running (between begin() and the end of run()).
    bool active() const { return active_; }

    /// A key edge from the key inputs, with the time it happened.
    void keyEdge(bool down, TimeMs atMs);

    /// The end button's part: records the final interval and requests the
    /// last pass. Returns the index of the entry recorded.
    size_t requestEnd() { return loop.requestEnd(); }

    /// ftmTimer2's handler: every millisecond since the last tick is one tick.
    void KeyTick();
    /// Starts ftmTimer2 now or stops it.
    void enableTicks(bool on);
    /// The clock of playback without a tick each millisecond: counting
    /// starts now, and wakeAfter() wakes the pump when a countdown of `ms`
    /// runs out, with the milliseconds passed counted as ticks.
    void startPlaybackClock();
    void wakeAfter(int32_t ms);
    void stopPlaybackClock();

    KeyedRun keyedRun;
    KeyDecoder decoder;
    SamplingLoop loop;

    /// The time of the next wake-up, 0 when none is scheduled.
    TimeMs nextWakeMs() const { return wakeId_ ? wakeMs_ : 0; }

private:
    void scheduleWake();
    void wake();
    void ToneOn() override;
    void ToneOff() override;
    void startTicks(TimeMs atMs) override;
    void liveStep() override;
    void recordingFull() override;

    MorseEngine& engine_;
    TimeMs lastTickMs_ = 0;
    uint32_t wakeId_ = 0;
    TimeMs wakeMs_ = 0;
    bool active_ = false;
};
