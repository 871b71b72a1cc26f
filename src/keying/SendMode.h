#pragma once
// One period of sending practice, from "start send mode" to "stop send
// mode": the keyed run, the decoder and the sampling loop, wired to the
// engine's tone output and its 1-ms timer ftmTimer2.
//
// The window's handler starts it, then pumps messages until the loop has made
// its last pass; key edges and the timer's ticks arrive inside that pump.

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
    /// Starts ftmTimer2 now (playback) or stops it.
    void enableTicks(bool on);

    KeyedRun keyedRun;
    KeyDecoder decoder;
    SamplingLoop loop;

private:
    void ToneOn() override;
    void ToneOff() override;
    void startTicks(TimeMs atMs) override;
    void liveStep() override;
    void recordingFull() override;

    MorseEngine& engine_;
    TimeMs lastTickMs_ = 0;
    bool active_ = false;
};
