#pragma once
// A sound device simulated in the test's own time: it asks the real-time
// core for buffers at stated clock times, as an audio thread would.

#include "platform/VirtualTimerService.h"
#include "platform/audio/ChipWrite.h"
#include "platform/audio/RealtimeAudio.h"

#include <functional>
#include <vector>

namespace audiotest {

// Plays `periodFrames` frames per callback. The core is told that the first
// frame of a buffer is heard `reportedDelayMs` after the callback; the sample
// clock runs `ppm` fast against the system clock.
struct SimulatedDevice {
    explicit SimulatedDevice(RealtimeAudio& c, int period = 128) : core(c), periodFrames(period) {}

    RealtimeAudio& core;
    int periodFrames;
    double reportedDelayMs = 6.0;
    double ppm = 0.0;
    double startMs = 1000.0;
    std::vector<float> heard;
    struct Freeze {
        size_t fromCallback;
        double durationMs;
    };
    std::vector<Freeze> freezes;
    // How much earlier than it is the time of callback `index` is told (a
    // sound server whose estimate of its cycles lags after a freeze); none
    // when unset.
    std::function<double(size_t index)> staleMs;

    double frameMs() const { return 1000.0 / (kOutputRateHz * (1.0 + ppm * 1e-6)); }
    double callbackTimeMs(size_t index) const
    {
        double ms = startMs + double(index * size_t(periodFrames)) * frameMs();
        for (const Freeze& f : freezes)
            if (index >= f.fromCallback)
                ms += f.durationMs;
        return ms;
    }
    // The device stops after the callbacks run so far for `durationMs` (a
    // frozen sound server), then goes on where it stopped.
    void freeze(double durationMs) { freezes.push_back({callbacksRun(), durationMs}); }
    // When frame `frame` of `heard` plays, freezes included.
    double heardAtMs(double frame) const
    {
        const size_t index = size_t(frame) / size_t(periodFrames);
        return callbackTimeMs(index) + (frame - double(index * size_t(periodFrames))) * frameMs() + reportedDelayMs;
    }
    size_t callbacksRun() const { return heard.size() / size_t(periodFrames); }

    // Plays callbacks until the device's clock passes `untilMs`.
    void runUntil(double untilMs)
    {
        std::vector<float> buf(static_cast<size_t>(periodFrames));
        while (callbackTimeMs(callbacksRun()) < untilMs) {
            const size_t index = callbacksRun();
            const double early = staleMs ? staleMs(index) : 0.0;
            core.renderCallback(buf.data(), periodFrames, callbackTimeMs(index) - early, reportedDelayMs, false);
            heard.insert(heard.end(), buf.begin(), buf.end());
        }
    }
    // The frame of `heard` that plays at clock time `ms`, by the reported
    // delay (for a device that never froze).
    double frameAt(double ms) const { return (ms - startMs - reportedDelayMs) / frameMs(); }
};

// The sink a program built on virtual time writes to, in front of the core:
// before each write it lets the device play every callback that falls due up
// to the actual virtual time, as a real audio thread would have meanwhile.
// A stall of the virtual GUI thread (VirtualTimerService::spend) thus goes on
// sounding while no write arrives.
class DeviceClockedSink final : public SoundSink {
public:
    DeviceClockedSink(const VirtualTimerService& timers, RealtimeAudio& core, SimulatedDevice& device)
        : timers_(timers), core_(core), device_(device)
    {
    }
    void submit(const ChipWrite& write) override
    {
        device_.runUntil(double(timers_.actualNowMs()));
        core_.submit(write);
        writes.push_back(write);
    }
    std::vector<ChipWrite> writes;

private:
    const VirtualTimerService& timers_;
    RealtimeAudio& core_;
    SimulatedDevice& device_;
};

} // namespace audiotest
