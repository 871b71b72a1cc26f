#pragma once
// The one owner of the emulated sound chips: the PC speaker and the FM
// synthesiser. It applies every chip write at the frame it is due and mixes
// both voices into one 48 kHz mono stream. Behind the chips sits the band
// stage (BandStage.h), which runs only while a run has switched it on.
//
// A renderer belongs to the thread that calls render(): the audio thread of
// the real-time sink, or the GUI thread for an offline render (WAV files,
// tests). schedule() must be called on that same thread; writes from other
// threads reach it through the real-time sink's queue.

#include "platform/audio/AudioFrames.h"
#include "platform/audio/BandStage.h"
#include "platform/audio/BoundedFifo.h"
#include "platform/audio/ChipWrite.h"
#include "platform/audio/FmVoice.h"
#include "platform/audio/SpeakerVoice.h"
#include "platform/audio/WriteTiming.h"

#include <algorithm>
#include <vector>

class AudioRenderer {
public:
    /// Band writes the renderer holds: a few setups ahead.
    static constexpr size_t kBandWriteCapacity = 256;

    /// How far beyond a block the writes must already be scheduled: the
    /// speaker applies its writes up to half a ramp of soft edges early.
    static constexpr Frames kLookahead{
        std::max(FmVoice::kLookaheadFrames, SpeakerVoice::kStepHalfWidth + SpeakerVoice::kMaxSoftLead)};

    AudioRenderer();

    /// Takes a write due at frame `dueAt` of the stream. Writes are applied in
    /// the order they are scheduled; one due before its predecessor waits for
    /// it. False when the renderer cannot hold more writes (the caller keeps
    /// it and tries again after the next render).
    bool schedule(const ChipWrite& write, Frames dueAt);

    /// The frame before which every write must be scheduled ahead of
    /// render(frames).
    Frames horizon(int frames) const { return cursor_ + Frames(frames) + kLookahead; }

    /// The earliest frame at which a write to `port` scheduled now is still
    /// placed exactly: half a band-limited step ahead on the speaker (and
    /// half a ramp more with soft edges, whose ramps start that early), and
    /// on the FM chip wherever the chip has got to (the resampler's delay ahead).
    Frames earliest(ChipPort port) const
    {
        if (isBandPort(port))
            return cursor_;
        return isSpeakerPort(port) ? cursor_ + Frames(SpeakerVoice::kStepHalfWidth) + speaker_.softLead()
                                   : fm_.firstExactFrame(cursor_);
    }

    static bool isBandPort(ChipPort port) { return port == ChipPort::RenderBandSetup || port == ChipPort::RenderBand; }

    static bool isSpeakerPort(ChipPort port)
    {
        return port == ChipPort::PitControl || port == ChipPort::PitCounter2 || port == ChipPort::SpeakerGate
            || port == ChipPort::RenderSoftEdges;
    }

    /// Renders the next `frames` frames into `out` (overwriting it).
    /// No allocation, lock or I/O.
    void render(float* out, int frames);

    /// No tone is keyed on either voice, as of the writes applied so far (a
    /// fading FM release may still be heard).
    bool keyedOff() const { return !speaker_.sounding() && !fm_.keyed(); }

    /// Chip samples the FM chip really generated: while nothing sounds it rests.
    int64_t fmSamplesGenerated() const { return fm_.samplesGenerated(); }

    /// The emulator that plays the FM chip.
    FmCore fmCore() const { return fm_.core(); }

    /// Where the band stage's other stations come from (the real-time sink
    /// builds them on the GUI thread); without one it builds them itself.
    void setQrmSupply(QrmSupply* supply) { band_.setQrmSupply(supply); }

    /// The band stage is on, as of the writes applied so far.
    bool bandOn() const { return band_.on(); }

    /// The frame the next render() starts at.
    Frames cursor() const { return cursor_; }

    const WriteTimingStats& timing() const { return timing_; }

private:
    /// Applies the band writes due within the block and runs the band
    /// stage over the stretches it is on.
    void renderBand(float* out, int block);

    SpeakerVoice speaker_;
    FmVoice fm_;
    std::vector<float> fmBlock_;
    BoundedFifo<ScheduledWrite> bandWrites_;
    BandStage band_;
    Frames cursor_{0};
    Frames lastApplyAt_{0};
    WriteTimingStats timing_;
};
