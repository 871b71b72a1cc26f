#pragma once
// PIT channel 2 and the speaker gate: the square wave of the PC speaker.
//
// Mode 3 of the 8253/8254 divides its 1193180 Hz clock by the count loaded
// through port 0x42; the speaker sounds while both bits of port 0x61 are set.
// Every edge of the wave is placed at its exact (fractional) time and drawn as
// a band-limited step, so even a 6600 Hz tone has no audible aliasing. The
// steps are centred on their instants: a tone switched on at frame F crosses
// half its level at F, and so does its switch-off.
//
// Soft edges (a renderer setting, ChipPort::RenderSoftEdges, off by default)
// take the click out of the gate: the tone then swells and fades over a
// raised-cosine ramp of 2 to 8 ms whose half-way point lies at the edge's
// own instant, so marks keep their exact length. The ramp of a switch-on
// starts half a ramp before it: with soft edges on, every write is applied
// that much earlier, and the tone runs on for half a ramp after a
// switch-off. The wave is started in the phase it would have had, so that
// the tone past the ramp is the hard-keyed one. A write too late for its lead
// (send mode's sidetone) starts its ramp where it is applied.
//
// Rendering thread only.

#include "platform/audio/AudioFrames.h"
#include "platform/audio/BoundedFifo.h"
#include "platform/audio/WriteTiming.h"

#include <cstdint>
#include <vector>

class SpeakerVoice {
public:
    static constexpr int kPitClockHz = 1193180;
    /// Half the width of a band-limited step: its influence before and after
    /// its instant, and so the look-ahead the voice needs.
    static constexpr int kStepHalfWidth = 32;
    /// Largest block rendered in one go.
    static constexpr int kMaxBlock = 1024;
    /// Peak level of the speaker's square wave (full scale 1.0). A square
    /// wave's RMS is its peak: -9.05 dBFS, the level of the FM voice at full
    /// volume, so that switching the sound keeps the loudness.
    static constexpr float kLevel = 0.353f;
    /// The longest ramp of soft edges, and how far ahead of its frame a
    /// write is applied for it: half a ramp.
    static constexpr int kMaxSoftEdgeMs = 8;
    static constexpr int kMaxSoftLead = kMaxSoftEdgeMs * int(kFramesPerMs) / 2;
    static constexpr int kMinSoftEdgeMs = 2;

    explicit SpeakerVoice(size_t queueCapacity = 1024);

    /// False when the voice's queue is full. Writes arrive in order of applyAt.
    bool schedule(const ScheduledWrite& write) { return queue_.push(write); }

    /// Renders the next `frames` frames (at most kMaxBlock) into `out`,
    /// overwriting it, and applies the writes due up to kStepHalfWidth frames
    /// beyond the block.
    void render(float* out, int frames, WriteTimingStats& stats);

    Frames cursor() const { return Frames(outCursor_); }

    /// The speaker is switched on (gate and data bits set) as of the writes
    /// applied so far.
    bool sounding() const { return gate_ && data_; }

    /// How far ahead of its frame a write is applied: half the ramp of soft
    /// edges, nothing with hard edges.
    Frames softLead() const { return Frames(softLeadFrames_); }

private:
    void apply(const ChipWrite& w, int64_t atU);
    void applyGate(uint8_t value, int64_t atU);
    void applySoftGate(bool wasSounding, int64_t atU);
    void selectSoftEdges(uint8_t rampMs, int64_t atU);
    void advanceTo(int64_t untilU);
    void toggleUntil(int64_t untilU);
    void startCounting(int64_t atU);
    void startCountingInPhase(int64_t atU, int64_t aheadU);
    void addRamp(int64_t startU, float sign);
    void applyEnvelope(float* out, int frames);
    void emitLevelChange(int64_t atU);
    float level() const;
    void addStep(int64_t atU, float delta);

    BoundedFifo<ScheduledWrite> queue_;

    // Chip state
    int access_ = 3;          // 1 low byte, 2 high byte, 3 low then high
    int mode_ = 3;
    bool lowByteNext_ = true;
    uint8_t countLow_ = 0;
    bool countLoaded_ = false;
    uint32_t count_ = 0;
    uint32_t pendingCount_ = 0;   // a new count taking effect at the next half-cycle
    bool gate_ = false;
    bool data_ = false;
    bool running_ = false;
    bool out2High_ = true;
    int64_t nextToggleU_ = 0;
    float lastLevel_ = 0.0f;

    // Time in units of 1/59659 frame: a PIT clock is 2400 units, a frame 59659.
    int64_t generatedToU_ = 0;

    // Output: the sum of the steps not yet fully past.
    int64_t lastStepFrame_ = -1;    // the last frame a step reaches into
    int64_t outCursor_ = 0;
    double settled_ = 0.0;          // sum of the steps that are fully past
    std::vector<float> ripple_;     // the steps' band-limited transitions
    std::vector<double> settle_;    // step heights, at the frame they are fully past

    // Soft edges. With them the wave runs while the envelope is above zero
    // (waveOn_), not only while the gate is set, and is multiplied by the
    // envelope: the ramps' sum, each a raised cosine from 0 to +1 or -1.
    struct Ramp {
        int64_t startU;
        float sign;
    };
    static constexpr size_t kMaxRamps = 16;
    int64_t softLeadFrames_ = 0;
    int64_t rampU_ = 0;
    bool waveOn_ = false;
    bool waveStopPending_ = false;
    int64_t waveStopU_ = 0;
    double envelopeBase_ = 0.0;     // the sum of the ramps fully past
    Ramp ramps_[kMaxRamps] = {};
    size_t rampCount_ = 0;
};
