#pragma once
// Sound rendered as fast as the CPU allows: for WAV files and tests.
//
// The writes of a whole run are collected and the stream is rendered on
// demand, each write at the frame of its time stamp:
// frame = (stampMs - originMs) × 48. Everything runs on the calling thread.

#include "platform/audio/AudioRenderer.h"
#include "platform/audio/ChipWrite.h"

#include <deque>
#include <vector>

class OfflineSoundSink final : public SoundSink {
public:
    /// `originMs` is the time of the stream's first frame.
    explicit OfflineSoundSink(TimeMs originMs = 0) : originMs_(originMs) {}

    void submit(const ChipWrite& write) override
    {
        pending_.push_back(write);
        log_.push_back(write);
    }

    /// Renders the next `frames` frames and appends them to `out`.
    void render(Frames frames, std::vector<float>& out);

    /// Renders up to the frame of `untilMs` (nothing when that lies behind)
    /// and returns the new frames.
    std::vector<float> renderUntil(TimeMs untilMs);

    /// Every write submitted so far, in order (for checking the port traffic).
    const std::vector<ChipWrite>& writes() const { return log_; }

    Frames cursor() const { return renderer_.cursor(); }
    const WriteTimingStats& timing() const { return renderer_.timing(); }
    const AudioRenderer& renderer() const { return renderer_; }

private:
    void feed(int frames);

    TimeMs originMs_;
    std::deque<ChipWrite> pending_;
    std::vector<ChipWrite> log_;
    AudioRenderer renderer_;
};
