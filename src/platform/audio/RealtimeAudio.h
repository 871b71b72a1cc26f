#pragma once
// The heart of the real-time sink: the GUI thread's chip writes cross to the
// audio thread through a lock-free queue and are played a fixed latency after
// their time stamps.
//
// The audio device calls renderCallback() for every buffer. It tells where on
// the monotonic clock that buffer will be heard; from it the sink keeps a
// smoothed map from clock time to stream frames, so that the device's own
// sample clock, which drifts against the system clock, is followed and the
// latency holds for hours. A write that arrives too late for its frame is
// played as soon as possible and counted; so is a buffer the device reports
// as underrun.

#include "platform/audio/AudioRenderer.h"
#include "platform/audio/ChipWrite.h"
#include "platform/audio/SpscQueue.h"

#include <atomic>
#include <cstdint>

class RealtimeAudio final : public SoundSink {
public:
    /// `latencyMs`: from a write's time stamp to the moment it is heard.
    explicit RealtimeAudio(double latencyMs, size_t queueCapacity = 32768);

    /// GUI thread. A write that finds the queue full is dropped and counted.
    void submit(const ChipWrite& write) override;

    /// Audio thread: fills `out` with the next `frames` frames. `nowMs` is the
    /// monotonic clock now; the first frame of `out` is heard `outputDelayMs`
    /// later. `underflow`: the device reports that it ran dry before this
    /// buffer. No allocation, lock, wait or I/O.
    void renderCallback(float* out, int frames, double nowMs, double outputDelayMs, bool underflow);

    double latencyMs() const { return latencyMs_; }

    // Figures, readable from any thread.
    uint64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }
    uint64_t droppedWrites() const { return dropped_.load(std::memory_order_relaxed); }
    /// How often the clock-to-frame map had to jump (start, or a device hiccup).
    uint64_t mapResets() const { return mapResets_.load(std::memory_order_relaxed); }
    const WriteTimingStats& timing() const { return renderer_.timing(); }

private:
    const double latencyMs_;
    SpscQueue<ChipWrite> queue_;
    AudioRenderer renderer_;     // audio thread only, once the device runs

    // Audio thread: the frame heard at monotonic time 0, smoothed.
    double frameAtZero_ = 0.0;
    bool mapped_ = false;

    std::atomic<uint64_t> underruns_{0};
    std::atomic<uint64_t> dropped_{0};
    std::atomic<uint64_t> mapResets_{0};
};
