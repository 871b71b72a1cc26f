#include "platform/audio/FmVoice.h"

#include <soxr.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// The chip's chunk: while no channel is keyed the chip may fall silent, and
// it is checked for that (to rest, and its resampler to sleep) only every
// kChunk samples counted from the last write or wake. Keyed, it can do
// neither, and runs in steps of up to kMaxChunk samples, as far as the block
// being rendered needs.
constexpr int kChunk = 64;
constexpr int kMaxChunk = 2048;
constexpr size_t kReadyCapacity = 8192;

// 49716 : 48000 = 4143 : 4000: the chip samples and output frames of one
// whole period of the two rates.
constexpr int64_t kChipPeriod = 4143;
constexpr int64_t kOutPeriod = 4000;

// The resampler grows its internal buffers during its first few thousand
// samples. It is run that far on silence at construction, so that the audio
// thread never waits for the allocator. Two periods' worth of chip samples
// last exactly as long as 8000 output frames, so dropping the first 8000
// frames it yields keeps output frame k at chip time k / 48000 s.
constexpr int kWarmUpChipSamples = int(2 * kChipPeriod);
constexpr size_t kWarmUpFrames = size_t(2 * kOutPeriod);

// The first chip sample at or after output frame `frame`.
int64_t chipSampleOf(Frames frame)
{
    int64_t n = frame.count() * FmVoice::kChipRateHz;
    return n >= 0 ? (n + kOutputRateHz - 1) / kOutputRateHz : n / kOutputRateHz;
}

// The output frame in which chip sample `sample` falls.
int64_t frameOfChipSample(int64_t sample)
{
    return sample * kOutputRateHz / FmVoice::kChipRateHz;
}

} // namespace

FmVoice::FmVoice(size_t queueCapacity, FmCore core)
    : queue_(queueCapacity), chips_{makeFmChip(FmCore::Woody), makeFmChip(FmCore::Nuked)},
      chip_(chips_[size_t(core)].get()), core_(core), chipOut_(kMaxChunk), chipBuf_(kMaxChunk),
      ready_(kReadyCapacity)
{
    // Latency matters more here than the last bit of stop band. The quick
    // (cubic) recipe works sample by sample, so the chip runs at most one
    // chunk beyond what the output needs and the sidetone sounds as early on
    // the FM chip as on the speaker; soxr's filtered recipes hand out blocks of a
    // hundred frames and more, which keeps the chip up to 3 ms ahead. The
    // tone's few harmonics lie far below the rates, where the cubic's images
    // stay near the chips' own spurs (bench_fm_cores shows both).
    soxr_error_t error = nullptr;
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_QQ, 0);
    soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    runtime.log2_min_dft_size = 8;
    runtime.log2_large_dft_size = 8;
    resampler_ = soxr_create(kChipRateHz, kOutputRateHz, 1, &error, &io, &quality, &runtime);
    if (error || !resampler_)
        throw std::runtime_error(std::string("FM resampler: ") + (error ? error : "not created"));

    discardFrames_ = kWarmUpFrames;
    resampleSilence(kWarmUpChipSamples);
}

FmVoice::~FmVoice()
{
    soxr_delete(resampler_);
}

void FmVoice::noteKey(uint16_t reg, uint8_t value)
{
    // Registers 0xB0..0xB8 of each set carry a channel's key-on bit.
    unsigned low = reg & 0xFF;
    if (low < 0xB0 || low > 0xB8)
        return;
    unsigned channel = (low - 0xB0) + ((reg & 0x100) ? 9 : 0);
    if (value & 0x20)
        keyedChannels_ |= 1u << channel;
    else
        keyedChannels_ &= ~(1u << channel);
}

void FmVoice::writeRegister(uint16_t reg, uint8_t value)
{
    chip_->write(reg, value);
    registers_[reg & 0x1FF] = value;
    written_[reg & 0x1FF] = true;
    noteKey(reg, value);
}

void FmVoice::selectCore(FmCore core)
{
    if (core == core_ || size_t(core) >= chips_.size())
        return;
    core_ = core;
    chip_ = chips_[size_t(core)].get();
    chip_->reset();
    // The second set's mode register first, as it decides what the others
    // mean; then every register in ascending order (a keyed channel starts
    // its note afresh).
    if (written_[0x105])
        chip_->write(0x105, registers_[0x105]);
    for (uint16_t reg = 0; reg < 512; ++reg)
        if (written_[reg] && reg != 0x105)
            chip_->write(reg, registers_[reg]);
}

Frames FmVoice::firstExactFrame(Frames cursor) const
{
    int64_t chipAt = chipPos_;
    if (asleep_)
        chipAt = sleepChipPos_ + sleptFrames_ * kChipPeriod / kOutPeriod;   // where wake() will put it
    // The first frame whose chip sample (chipSampleOf) is not behind the chip.
    int64_t frame = (chipAt * kOutputRateHz + kChipRateHz - 1) / kChipRateHz;
    while (chipSampleOf(Frames(frame)) < chipAt)
        ++frame;
    return std::clamp(Frames(frame), cursor, cursor + Frames(kLookaheadFrames));
}

void FmVoice::applyDue(WriteTimingStats& stats)
{
    while (!queue_.empty()) {
        const ScheduledWrite& s = queue_.front();
        if (chipSampleOf(s.applyAt) > chipPos_)
            return;
        const ChipWrite& w = s.write;
        switch (w.port) {
        case ChipPort::OplAddress:
            address_[0] = w.value;
            break;
        case ChipPort::OplData:
            writeRegister(address_[0], w.value);
            break;
        case ChipPort::OplAddress2:
            address_[1] = uint16_t(0x100 | w.value);
            break;
        case ChipPort::OplData2:
            writeRegister(address_[1], w.value);
            break;
        case ChipPort::RenderFmCore:
            selectCore(FmCore(w.value));
            break;
        default:
            break;
        }
        stats.record(Frames(frameOfChipSample(chipPos_)) - s.dueAt);
        queue_.pop();
        silentRun_ = 0;   // a write may start a sound: watch the chip again
    }
}

int FmVoice::chunkFor(int missingFrames) const
{
    // As many chip samples as the missing frames take, at least one chunk.
    int64_t n = std::max<int64_t>(kChunk, (int64_t(missingFrames) * kChipPeriod + kOutPeriod - 1) / kOutPeriod);
    if (!keyed()) {
        // Whole chunks, and none beyond the first boundary at which the chip
        // could have been silent long enough to rest.
        const int64_t toRest = std::max<int64_t>(1, (kRestAfterSamples - silentRun_ + kChunk - 1) / kChunk);
        n = std::min((n + kChunk - 1) / kChunk, toRest) * kChunk;
    }
    n = std::min<int64_t>(n, kMaxChunk);
    // A write is applied at its own chip sample.
    if (!queue_.empty()) {
        const int64_t until = chipSampleOf(queue_.front().applyAt) - chipPos_;
        if (until > 0 && until < n)
            n = until;
    }
    return int(n);
}

void FmVoice::generateChunk(int chipSamples)
{
    const size_t n = size_t(chipSamples);
    if (resting()) {
        // Silence costs nothing on the chip. The resampler still gets its
        // zeros, so that output frame k stays at chip time k / 48000 s for
        // whenever the chip wakes.
        std::fill_n(chipBuf_.begin(), n, 0.0f);
        silentRun_ += chipSamples;
    } else {
        chip_->generate(chipOut_.data(), chipSamples);
        const int16_t* chip = chipOut_.data();
        float* buf = chipBuf_.data();
        for (size_t i = 0; i < n; ++i)
            buf[i] = float(chip[i]) * kGain;
        // The run of silent samples at the end. A silent chip may still
        // toggle between 0 and -1 (Nuked's negative half is the one's
        // complement of the level): below -78 dBFS.
        size_t quiet = 0;
        while (quiet < n && std::abs(chip[n - 1 - quiet]) <= 1)
            ++quiet;
        silentRun_ = quiet == n ? silentRun_ + chipSamples : int64_t(quiet);
        generated_ += chipSamples;
    }
    chipPos_ += chipSamples;
    resample(chipBuf_.data(), n);
}

void FmVoice::resample(const float* in, size_t offered)
{
    while (offered > 0) {
        // The chip runs only once the frames made before are handed out, so
        // the resampler writes from the start of the buffer.
        if (readyCount_ == 0)
            readyHead_ = 0;
        float* made = ready_.data() + readyHead_ + readyCount_;
        const size_t space = ready_.size() - readyHead_ - readyCount_;
        size_t used = 0, count = 0;
        soxr_process(resampler_, in, offered, &used, made, space, &count);
        const size_t skipped = std::min(count, discardFrames_);
        if (skipped > 0) {
            discardFrames_ -= skipped;
            std::copy(made + skipped, made + count, made);
        }
        readyCount_ += count - skipped;
        in += used;
        offered -= used;
        if (used == 0 && count == 0)
            break;
    }
}

void FmVoice::resampleSilence(int64_t chipSamples)
{
    std::fill(chipBuf_.begin(), chipBuf_.end(), 0.0f);
    while (chipSamples > 0) {
        const int64_t n = std::min<int64_t>(chipSamples, kMaxChunk);
        resample(chipBuf_.data(), size_t(n));
        chipSamples -= n;
    }
}

void FmVoice::wake()
{
    const int64_t skippedChip = sleptFrames_ * kChipPeriod / kOutPeriod;
    const int64_t periods = std::min(skippedChip / kChipPeriod, sleptFrames_ / kOutPeriod);
    discardFrames_ += size_t(sleptFrames_ - periods * kOutPeriod);
    resampleSilence(skippedChip - periods * kChipPeriod);
    chipPos_ = sleepChipPos_ + skippedChip;
    asleep_ = false;
}

void FmVoice::render(float* out, int frames, WriteTimingStats& stats)
{
    int done = 0;
    while (done < frames) {
        // What is resampled already.
        if (readyCount_ > 0) {
            const size_t run = std::min(readyCount_, size_t(frames - done));
            std::copy_n(ready_.data() + readyHead_, run, out + done);
            done += int(run);
            readyHead_ += run;
            readyCount_ -= run;
            outPos_ += int64_t(run);
        }
        if (done == frames)
            break;
        // Silence up to where the next write needs the chip awake again.
        int64_t room = frames - done;
        if (!queue_.empty())
            room = std::min(room, queue_.front().applyAt.count() - kLookaheadFrames - outPos_);
        if (!asleep_ && room > 0 && resting() && silentRun_ >= kSleepAfterSamples) {
            asleep_ = true;
            sleepChipPos_ = chipPos_;
            sleptFrames_ = 0;
        }
        if (asleep_) {
            if (room > 0) {
                std::fill(out + done, out + done + room, 0.0f);
                done += int(room);
                outPos_ += room;
                sleptFrames_ += room;
                continue;
            }
            wake();
            continue;
        }
        applyDue(stats);
        generateChunk(chunkFor(frames - done));
    }
    applyDue(stats);
}
