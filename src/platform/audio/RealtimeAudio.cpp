#include "platform/audio/RealtimeAudio.h"

#include <cmath>

namespace {

// The map follows the device slowly (over about 64 buffers), so that the
// jitter of the callback times does not move the sound; a jump larger than
// this is taken at once.
constexpr double kMapSmoothing = 1.0 / 64.0;
constexpr double kMapJumpFrames = 5.0 * kFramesPerMs;

} // namespace

RealtimeAudio::RealtimeAudio(double latencyMs, size_t queueCapacity)
    : latencyMs_(latencyMs), queue_(queueCapacity)
{
}

void RealtimeAudio::submit(const ChipWrite& write)
{
    if (!queue_.push(write))
        dropped_.fetch_add(1, std::memory_order_relaxed);
}

void RealtimeAudio::renderCallback(float* out, int frames, double nowMs, double outputDelayMs,
                                   bool underflow)
{
    if (underflow)
        underruns_.fetch_add(1, std::memory_order_relaxed);

    double heardAtMs = nowMs + outputDelayMs;
    double estimate = double(renderer_.cursor().count()) - heardAtMs * double(kFramesPerMs);
    if (!mapped_ || std::fabs(estimate - frameAtZero_) > kMapJumpFrames) {
        frameAtZero_ = estimate;
        if (mapped_)
            mapResets_.fetch_add(1, std::memory_order_relaxed);
        mapped_ = true;
    } else {
        frameAtZero_ += (estimate - frameAtZero_) * kMapSmoothing;
    }
    // One whole-frame offset per buffer: writes a millisecond apart stay
    // exactly 48 frames apart.
    const int64_t offset = std::llround(frameAtZero_ + latencyMs_ * double(kFramesPerMs));

    const Frames horizon = renderer_.horizon(frames);
    while (const ChipWrite* w = queue_.front()) {
        Frames due(offset + w->stampMs * kFramesPerMs);
        if (due >= horizon || !renderer_.schedule(*w, due))
            break;
        queue_.pop();
    }
    renderer_.render(out, frames);
}
