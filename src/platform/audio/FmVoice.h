#pragma once
// The FM synthesiser: an OPL3 chip of AdPlug's emulators (FmChip.h), run at
// its own 49716 Hz and brought to the output rate by libsoxr.
//
// The chip is driven directly, one register write at the chip sample where it
// is due: no write queue of the emulator's own, no truncated resampling
// ratio. Which emulator plays is a renderer setting that travels with the
// writes (ChipPort::RenderFmCore); a change takes effect at its own sample,
// the new emulator taking over every register the old one was given. The resampler is aligned (output frame k is chip time
// k / 48000 s), so a key-on due at frame F is heard from frame F on.
//
// Rendering thread only (construction and destruction on any one thread).

#include "platform/audio/AudioFrames.h"
#include "platform/audio/BoundedFifo.h"
#include "platform/audio/FmChip.h"
#include "platform/audio/WriteTiming.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct soxr;

class FmVoice {
public:
    static constexpr int kChipRateHz = 49716;
    /// How far the chip runs ahead of the output (resampler delay and
    /// buffering): the look-ahead the voice needs for its writes.
    static constexpr int kLookaheadFrames = 192;
    /// Gain from the chip's 16-bit output to the stream: one voice at full
    /// level peaks near half of full scale.
    static constexpr float kGain = 4.0f / 32768.0f;
    /// Silent chip samples after which the chip rests (about 2.6 ms). Only
    /// a chip with no channel keyed rests, and its output can only fade
    /// further until the next write.
    static constexpr int64_t kRestAfterSamples = 128;
    /// Silent chip samples after which the resampler rests too: by then its
    /// (cubic) filter holds nothing but zeros.
    static constexpr int64_t kSleepAfterSamples = 256;

    explicit FmVoice(size_t queueCapacity = 8192, FmCore core = FmCore::Woody);
    ~FmVoice();
    FmVoice(const FmVoice&) = delete;
    FmVoice& operator=(const FmVoice&) = delete;

    /// False when the voice's queue is full. Writes arrive in order of applyAt.
    bool schedule(const ScheduledWrite& write) { return queue_.push(write); }

    /// Renders the next `frames` frames into `out`, overwriting it.
    void render(float* out, int frames, WriteTimingStats& stats);

    /// Some channel is keyed on, as of the writes applied so far.
    bool keyed() const { return keyedChannels_ != 0; }

    /// The chip is resting: nothing keyed, its output silent for a while and
    /// no write since. It is not run then; the next write wakes it with its
    /// state as it was.
    bool resting() const { return !keyed() && silentRun_ >= kRestAfterSamples; }

    /// The emulator that plays, as of the writes applied so far.
    FmCore core() const { return core_; }

    /// The first frame at which a write scheduled now is still applied at
    /// its own chip sample: the chip runs ahead of the output by the
    /// resampler's delay and what is already resampled. Immediate writes
    /// (the sidetone) are placed there, so they are heard as soon as the
    /// chip can play them. Never beyond kLookaheadFrames from `cursor`.
    Frames firstExactFrame(Frames cursor) const;

    /// Chip samples actually generated (for the figures of the benchmarks).
    int64_t samplesGenerated() const { return generated_; }
    /// Neither the chip nor the resampler runs: the output is silence.
    bool asleep() const { return asleep_; }

private:
    void applyDue(WriteTimingStats& stats);
    void noteKey(uint16_t reg, uint8_t value);
    /// Chip samples to run next for `missingFrames` more frames.
    int chunkFor(int missingFrames) const;
    void generateChunk(int chipSamples);
    /// Resamples `count` chip samples into ready_.
    void resample(const float* in, size_t count);
    /// Feeds the resampler `chipSamples` samples of silence.
    void resampleSilence(int64_t chipSamples);
    void wake();
    void writeRegister(uint16_t reg, uint8_t value);
    void selectCore(FmCore core);

    BoundedFifo<ScheduledWrite> queue_;
    // Both emulators exist from the start, so switching allocates nothing.
    std::array<std::unique_ptr<FmChip>, 2> chips_;
    FmChip* chip_ = nullptr;
    FmCore core_ = FmCore::Woody;
    // Every register as written, for the emulator that takes over.
    std::array<uint8_t, 512> registers_{};
    std::array<bool, 512> written_{};
    soxr* resampler_ = nullptr;
    uint16_t address_[2] = {0, 0x100};
    uint32_t keyedChannels_ = 0;   // bit per channel (0..8 first set, 9..17 second)
    int64_t silentRun_ = 0;        // chip samples of silence since the last write
    int64_t generated_ = 0;

    // Asleep, the voice hands out zeros and neither chip nor resampler runs.
    // The chip time it skips is settled when it wakes: whole periods of 4143
    // chip samples and 4000 output frames are dropped on both sides, which
    // leaves the resampler's phase as it was; the rest is fed to it as zeros
    // and its output for frames already handed out is dropped. Output frame k
    // thus stays at chip time k / 48000 s.
    bool asleep_ = false;
    int64_t sleepChipPos_ = 0;   // chipPos_ when it fell asleep
    int64_t sleptFrames_ = 0;    // frames handed out asleep
    int64_t outPos_ = 0;         // frames handed out

    int64_t chipPos_ = 0;        // chip samples generated
    std::vector<int16_t> chipOut_;
    std::vector<float> chipBuf_;
    std::vector<float> ready_;   // resampled frames, from readyHead_ on not yet handed out
    size_t readyHead_ = 0;
    size_t readyCount_ = 0;
    size_t discardFrames_ = 0;   // frames of the warm-up still to drop
};
