#include "platform/audio/SpeakerVoice.h"

#include "platform/audio/BandLimitedStep.h"

#include <algorithm>
#include <cmath>

namespace {

// Exact time arithmetic: 48000 / 1193180 = 2400 / 59659.
constexpr int64_t kUnitsPerFrame = 59659;
constexpr int64_t kUnitsPerPitClock = 2400;

constexpr int kHalf = SpeakerVoice::kStepHalfWidth;
constexpr int kPhases = kBandLimitedStepPhases;   // table points per frame
static_assert(kHalf == kBandLimitedStepHalfWidth);
constexpr size_t kRing = 4096; // > kMaxBlock + 2 * kHalf + 2, a power of two
constexpr size_t kRingMask = kRing - 1;

// The band-limited step at `x` frames from its instant, -kHalf < x <= kHalf.
float stepAt(double x)
{
    const float* table = kBandLimitedStep;
    double pos = (x + kHalf) * kPhases;
    if (pos <= 0.0)
        return 0.0f;
    size_t i = size_t(pos);
    if (i + 1 >= kBandLimitedStepPoints)
        return 1.0f;
    float frac = float(pos - double(i));
    return table[i] + (table[i + 1] - table[i]) * frac;
}

} // namespace

SpeakerVoice::SpeakerVoice(size_t queueCapacity)
    : queue_(queueCapacity), ripple_(kRing, 0.0f), settle_(kRing, 0.0)
{
}

float SpeakerVoice::level() const
{
    if (!data_)
        return 0.0f;
    return out2High_ ? kLevel : -kLevel;
}

void SpeakerVoice::addStep(int64_t atU, float delta)
{
    int64_t whole = atU / kUnitsPerFrame;
    double frac = double(atU % kUnitsPerFrame) / double(kUnitsPerFrame);
    for (int j = -kHalf + 1; j <= kHalf; ++j) {
        int64_t f = whole + j;
        if (f < outCursor_)
            continue;   // already played: a late step loses its lead-in
        ripple_[size_t(f) & kRingMask] += delta * stepAt(double(j) - frac);
    }
    int64_t settledFrom = whole + kHalf + 1;
    lastStepFrame_ = std::max(lastStepFrame_, settledFrom);
    if (settledFrom < outCursor_)
        settled_ += delta;
    else
        settle_[size_t(settledFrom) & kRingMask] += delta;
}

void SpeakerVoice::emitLevelChange(int64_t atU)
{
    float now = level();
    if (now != lastLevel_) {
        addStep(atU, now - lastLevel_);
        lastLevel_ = now;
    }
}

void SpeakerVoice::startCounting(int64_t atU)
{
    if (mode_ != 3 || !countLoaded_) {
        running_ = false;
        out2High_ = true;
        return;
    }
    running_ = true;
    out2High_ = true;
    nextToggleU_ = atU + int64_t(std::max<uint32_t>(1, (count_ + 1) / 2)) * kUnitsPerPitClock;
}

// Runs the square wave's own edges up to (not including) `untilU`.
void SpeakerVoice::advanceTo(int64_t untilU)
{
    while (running_ && nextToggleU_ < untilU) {
        int64_t at = nextToggleU_;
        out2High_ = !out2High_;
        if (out2High_ && pendingCount_ != 0) {
            count_ = pendingCount_;
            pendingCount_ = 0;
        }
        uint32_t half = out2High_ ? (count_ + 1) / 2 : count_ / 2;
        nextToggleU_ = at + int64_t(std::max<uint32_t>(1, half)) * kUnitsPerPitClock;
        emitLevelChange(at);
    }
    generatedToU_ = std::max(generatedToU_, untilU);
}

void SpeakerVoice::apply(const ChipWrite& w, int64_t atU)
{
    switch (w.port) {
    case ChipPort::PitControl: {
        if ((w.value >> 6) != 2)
            break;   // another channel, or the read-back command
        int access = (w.value >> 4) & 3;
        if (access == 0)
            break;   // counter latch: changes nothing audible
        access_ = access;
        mode_ = (w.value >> 1) & 7;
        if (mode_ >= 6)
            mode_ -= 4;
        lowByteNext_ = true;
        countLoaded_ = false;
        pendingCount_ = 0;
        running_ = false;
        out2High_ = true;   // mode 2 and 3: the output goes high on a control word
        break;
    }
    case ChipPort::PitCounter2: {
        uint32_t count;
        if (access_ == 1) {
            count = w.value;
        } else if (access_ == 2) {
            count = uint32_t(w.value) << 8;
        } else if (lowByteNext_) {
            countLow_ = w.value;
            lowByteNext_ = false;
            break;
        } else {
            count = countLow_ | (uint32_t(w.value) << 8);
            lowByteNext_ = true;
        }
        if (count == 0)
            count = 65536;
        if (running_) {
            pendingCount_ = count;   // takes effect with the next half-cycle
        } else {
            count_ = count;
            countLoaded_ = true;
            if (gate_)
                startCounting(atU);
        }
        break;
    }
    case ChipPort::SpeakerGate: {
        bool gate = (w.value & 1) != 0;
        data_ = (w.value & 2) != 0;
        if (gate && !gate_)
            startCounting(atU);
        else if (!gate) {
            running_ = false;
            out2High_ = true;
        }
        gate_ = gate;
        break;
    }
    default:
        break;
    }
    emitLevelChange(atU);
}

void SpeakerVoice::render(float* out, int frames, WriteTimingStats& stats)
{
    const int64_t endFrame = outCursor_ + frames;
    const int64_t horizonU = (endFrame + kHalf) * kUnitsPerFrame;

    while (!queue_.empty() && queue_.front().applyAt.count() < endFrame + kHalf) {
        const ScheduledWrite& s = queue_.front();
        int64_t atU = std::max(s.applyAt.count() * kUnitsPerFrame, generatedToU_);
        advanceTo(atU);
        apply(s.write, atU);
        int64_t appliedFrame = (atU + kUnitsPerFrame - 1) / kUnitsPerFrame;
        stats.record(Frames(appliedFrame) - s.dueAt);
        queue_.pop();
    }
    advanceTo(horizonU);

    if (outCursor_ > lastStepFrame_) {
        // No step reaches into this block: the level holds, the ring is clear.
        std::fill(out, out + frames, float(settled_));
        outCursor_ += frames;
        return;
    }
    for (int i = 0; i < frames; ++i) {
        size_t slot = size_t(outCursor_) & kRingMask;
        settled_ += settle_[slot];
        out[i] = float(settled_) + ripple_[slot];
        settle_[slot] = 0.0;
        ripple_[slot] = 0.0f;
        ++outCursor_;
    }
}
