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
    if (softLeadFrames_ > 0 ? !waveOn_ : !data_)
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

// The wave of a switch-on applied `aheadU` before its instant: counting as
// if it had started at the instant, so that from there on it is the wave the
// hard gate gives.
void SpeakerVoice::startCountingInPhase(int64_t atU, int64_t aheadU)
{
    startCounting(atU);
    if (!running_ || aheadU <= 0)
        return;
    const int64_t highU = int64_t(std::max<uint32_t>(1, (count_ + 1) / 2)) * kUnitsPerPitClock;
    const int64_t lowU = int64_t(std::max<uint32_t>(1, count_ / 2)) * kUnitsPerPitClock;
    const int64_t periodU = highU + lowU;
    const int64_t intoPeriodU = (periodU - aheadU % periodU) % periodU;
    if (intoPeriodU < highU) {
        out2High_ = true;
        nextToggleU_ = atU + (highU - intoPeriodU);
    } else {
        out2High_ = false;
        nextToggleU_ = atU + (periodU - intoPeriodU);
    }
}

// Runs the square wave's own edges up to (not including) `untilU`, and stops
// a softly keyed wave when its last ramp has faded out.
void SpeakerVoice::advanceTo(int64_t untilU)
{
    if (waveStopPending_ && waveStopU_ < untilU) {
        toggleUntil(waveStopU_);
        waveStopPending_ = false;
        waveOn_ = false;
        if (!gate_) {
            running_ = false;
            out2High_ = true;
            if (pendingCount_ != 0) {
                count_ = pendingCount_;   // written during the fade, for the next tone
                pendingCount_ = 0;
                countLoaded_ = true;
            }
        }
        emitLevelChange(waveStopU_);
    }
    toggleUntil(untilU);
    generatedToU_ = std::max(generatedToU_, untilU);
}

void SpeakerVoice::toggleUntil(int64_t untilU)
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
}

void SpeakerVoice::addRamp(int64_t startU, float sign)
{
    if (rampCount_ == kMaxRamps) {
        // Edges closer than the ramp allows, by the dozen: the oldest ramp
        // is taken as complete.
        envelopeBase_ += ramps_[0].sign;
        std::copy(ramps_ + 1, ramps_ + rampCount_, ramps_);
        --rampCount_;
    }
    ramps_[rampCount_++] = Ramp{startU, sign};
}

// A change of the gate with soft edges: a ramp starts where it is applied
// (half a ramp before the edge's instant, when it came in time), and the
// wave runs on until the envelope has faded to nothing.
void SpeakerVoice::applySoftGate(bool wasSounding, int64_t atU)
{
    const bool nowSounding = sounding();
    if (nowSounding == wasSounding)
        return;
    if (nowSounding) {
        waveStopPending_ = false;
        if (!waveOn_) {
            startCountingInPhase(atU, softLeadFrames_ * kUnitsPerFrame);
            waveOn_ = true;
        }
        addRamp(atU, 1.0f);
    } else {
        addRamp(atU, -1.0f);
        waveStopPending_ = true;
        waveStopU_ = atU + rampU_;
    }
}

void SpeakerVoice::applyGate(uint8_t value, int64_t atU)
{
    const bool wasSounding = sounding();
    bool gate = (value & 1) != 0;
    data_ = (value & 2) != 0;
    if (softLeadFrames_ > 0) {
        // The counter keeps running through a fade; a switch-on from
        // silence starts it in phase (applySoftGate).
        gate_ = gate;
        applySoftGate(wasSounding, atU);
        return;
    }
    if (gate && !gate_)
        startCounting(atU);
    else if (!gate) {
        running_ = false;
        out2High_ = true;
    }
    gate_ = gate;
}

void SpeakerVoice::selectSoftEdges(uint8_t rampMs, int64_t atU)
{
    int ms = rampMs == 0 ? 0 : std::clamp(int(rampMs), kMinSoftEdgeMs, kMaxSoftEdgeMs);
    const int64_t lead = ms * kFramesPerMs / 2;
    if (lead == softLeadFrames_)
        return;
    // What sounds now goes on at full level, what fades is cut: a change
    // of the setting comes between runs, in silence.
    rampCount_ = 0;
    envelopeBase_ = sounding() ? 1.0 : 0.0;
    waveStopPending_ = false;
    waveOn_ = sounding() && lead > 0;
    if (!gate_) {
        running_ = false;
        out2High_ = true;
    }
    softLeadFrames_ = lead;
    rampU_ = 2 * lead * kUnitsPerFrame;
    emitLevelChange(atU);
}

// Multiplies the wave by the soft edges' envelope at each frame's instant.
void SpeakerVoice::applyEnvelope(float* out, int frames)
{
    if (rampCount_ == 0 && (softLeadFrames_ == 0 || envelopeBase_ == 1.0))
        return;
    const int64_t first = outCursor_ - frames;
    for (int i = 0; i < frames; ++i) {
        const int64_t atU = (first + i) * kUnitsPerFrame;
        while (rampCount_ > 0 && atU >= ramps_[0].startU + rampU_) {
            envelopeBase_ += ramps_[0].sign;
            std::copy(ramps_ + 1, ramps_ + rampCount_, ramps_);
            --rampCount_;
        }
        double envelope = envelopeBase_;
        for (size_t r = 0; r < rampCount_ && ramps_[r].startU < atU; ++r) {
            const double x = double(atU - ramps_[r].startU) / double(rampU_);
            envelope += ramps_[r].sign * (0.5 - 0.5 * std::cos(M_PI * x));
        }
        out[i] = float(double(out[i]) * envelope);
    }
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
        if (waveOn_)
            break;   // a softly fading wave runs on; a new count comes at its next half-cycle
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
    case ChipPort::SpeakerGate:
        applyGate(w.value, atU);
        break;
    case ChipPort::RenderSoftEdges:
        selectSoftEdges(w.value, atU);
        break;
    default:
        break;
    }
    emitLevelChange(atU);
}

void SpeakerVoice::render(float* out, int frames, WriteTimingStats& stats)
{
    const int64_t endFrame = outCursor_ + frames;
    const int64_t horizonU = (endFrame + kHalf) * kUnitsPerFrame;

    // With soft edges a write is applied half a ramp ahead of its frame; the
    // middle of its ramp is where it takes effect.
    while (!queue_.empty() && queue_.front().applyAt.count() - softLeadFrames_ < endFrame + kHalf) {
        const ScheduledWrite& s = queue_.front();
        const int64_t leadU = softLeadFrames_ * kUnitsPerFrame;
        int64_t atU = std::max(s.applyAt.count() * kUnitsPerFrame - leadU, generatedToU_);
        advanceTo(atU);
        apply(s.write, atU);
        int64_t appliedFrame = (atU + leadU + kUnitsPerFrame - 1) / kUnitsPerFrame;
        stats.record(Frames(appliedFrame) - s.dueAt);
        queue_.pop();
    }
    advanceTo(horizonU);

    if (outCursor_ > lastStepFrame_) {
        // No step reaches into this block: the level holds, the ring is clear.
        std::fill(out, out + frames, float(settled_));
        outCursor_ += frames;
        applyEnvelope(out, frames);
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
    applyEnvelope(out, frames);
}
