#pragma once
// The FM synthesiser: the OPL3 chip of AdPlug's Nuked emulator, run at its own
// 49716 Hz and brought to the output rate by libsoxr.
//
// The chip is driven through its C core, one register write at the chip
// sample where it is due: no write queue of the emulator's own, no truncated
// resampling ratio. The resampler is aligned (output frame k is chip time
// k / 48000 s), so a key-on due at frame F is heard from frame F on.
//
// Rendering thread only (construction and destruction on any one thread).

#include "platform/audio/AudioFrames.h"
#include "platform/audio/BoundedFifo.h"
#include "platform/audio/WriteTiming.h"

#include <cstdint>
#include <memory>
#include <vector>

struct _opl3_chip;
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

    explicit FmVoice(size_t queueCapacity = 8192);
    ~FmVoice();
    FmVoice(const FmVoice&) = delete;
    FmVoice& operator=(const FmVoice&) = delete;

    /// False when the voice's queue is full. Writes arrive in order of applyAt.
    bool schedule(const ScheduledWrite& write) { return queue_.push(write); }

    /// Renders the next `frames` frames into `out`, overwriting it.
    void render(float* out, int frames, WriteTimingStats& stats);

    /// Some channel is keyed on, as of the writes applied so far.
    bool keyed() const { return keyedChannels_ != 0; }

private:
    void applyDue(WriteTimingStats& stats);
    void noteKey(uint16_t reg, uint8_t value);
    void generateChunk(int chipSamples);
    /// Resamples the first `chipSamples` samples of chipBuf_ into ready_.
    void resample(int chipSamples);

    BoundedFifo<ScheduledWrite> queue_;
    std::unique_ptr<_opl3_chip> chip_;
    soxr* resampler_ = nullptr;
    uint16_t address_[2] = {0, 0x100};
    uint32_t keyedChannels_ = 0;   // bit per channel (0..8 first set, 9..17 second)

    int64_t chipPos_ = 0;        // chip samples generated
    std::vector<float> chipBuf_;
    std::vector<float> resampled_;
    std::vector<float> ready_;   // resampled frames not yet handed out (a ring)
    size_t readyHead_ = 0;
    size_t readyCount_ = 0;
    size_t discardFrames_ = 0;   // frames of the warm-up still to drop
};
