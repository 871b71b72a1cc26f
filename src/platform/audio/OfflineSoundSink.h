#pragma once
// Sound rendered as fast as the CPU allows: for WAV files and tests.
//
// Each write is placed at the frame of its time stamp:
// frame = (stampMs - originMs) × 48. Everything runs on the calling thread.
//
// Two ways to use it. Collecting (tests): the writes of a whole run are kept
// and the stream is rendered on demand. Streaming (quillbox-cli): as writes
// arrive, every block that no later write can reach any more is rendered and
// handed to a consumer at once, so memory stays one block whatever the
// length of the run. Both render the same stream, sample for sample.

#include "platform/audio/AudioRenderer.h"
#include "platform/audio/ChipWrite.h"

#include <deque>
#include <functional>
#include <vector>

class OfflineSoundSink final : public SoundSink {
public:
    /// Receives each rendered block of a streaming sink.
    using BlockConsumer = std::function<void(const float* frames, size_t count)>;

    /// Frames per block handed to a consumer.
    static constexpr int64_t kStreamBlock = 16 * SpeakerVoice::kMaxBlock;

    /// `originMs` is the time of the stream's first frame.
    explicit OfflineSoundSink(TimeMs originMs = 0) : originMs_(originMs) {}

    /// Streams from now on: writes are no longer kept for writes(), and the
    /// stream goes to `consumer` block by block as the writes allow.
    void streamTo(BlockConsumer consumer);

    void submit(const ChipWrite& write) override;

    /// Renders the next `frames` frames and appends them to `out`.
    void render(Frames frames, std::vector<float>& out);

    /// Renders up to the frame of `untilMs` (nothing when that lies behind)
    /// and returns the new frames (collecting), or hands them to the
    /// consumer (streaming).
    std::vector<float> renderUntil(TimeMs untilMs);

    /// Every write submitted while collecting, in order (for checking the port traffic).
    const std::vector<ChipWrite>& writes() const { return log_; }

    Frames cursor() const { return renderer_.cursor(); }
    const WriteTimingStats& timing() const { return renderer_.timing(); }
    const AudioRenderer& renderer() const { return renderer_; }

private:
    void feed(int frames);
    /// Renders the next `frames` frames into `out`, overwriting it.
    void renderInto(float* out, int64_t frames);
    void stream(Frames upTo);

    TimeMs originMs_;
    std::deque<ChipWrite> pending_;
    std::vector<ChipWrite> log_;
    AudioRenderer renderer_;
    BlockConsumer consumer_;
    std::vector<float> block_;
};
