#pragma once
// What the band stage needs to know when a run starts: the conditions, the
// seed of all its randomness, the pitch the receiver's filter is centred on
// and how loud the wanted tone is.
//
// It reaches the renderer as a fixed sequence of bytes in the write stream
// (ChipPort::RenderBandSetup, then ChipPort::RenderBand 1 switches the stage
// on with it), so that it takes effect at its place in the stream, live and
// offline alike, and a recorded run is heard again through the same band.

#include "platform/audio/BandConditions.h"
#include "platform/audio/ChipWrite.h"
#include "platform/audio/SpeakerVoice.h"

#include <array>
#include <bit>
#include <cstdint>

struct BandSetup {
    BandConditions conditions;
    uint64_t seed = 1;
    int32_t toneHz = 666;
    /// RMS of the wanted steady tone's fundamental (full scale 1.0): the
    /// level the signal-to-noise ratio and the other levels are set against.
    float wantedRms = kSpeakerFundamentalRms;

    /// The speaker's square wave: its fundamental holds 4/pi/sqrt(2) of its
    /// peak, and the receiver's filter passes little else.
    static constexpr float kSpeakerFundamentalRms = SpeakerVoice::kLevel * 0.9003163f;

    bool operator==(const BandSetup&) const = default;
};

inline constexpr size_t kBandSetupBytes = 26;
using BandSetupBytes = std::array<uint8_t, kBandSetupBytes>;

inline BandSetupBytes encodeBandSetup(const BandSetup& setup)
{
    const BandConditions c = setup.conditions.clamped();
    BandSetupBytes b{};
    size_t at = 0;
    auto put = [&](uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b[at++] = uint8_t(value >> (8 * i));
    };
    put(setup.seed, 8);
    put(uint16_t(setup.toneHz), 2);
    put(std::bit_cast<uint32_t>(setup.wantedRms), 4);
    put(uint8_t(c.noise | c.fading << 1 | c.qrm << 2 | c.qrn << 3 | c.flutter << 4), 1);
    put(uint8_t(int8_t(c.snrDb)), 1);
    put(uint16_t(c.bandwidthHz), 2);
    put(uint8_t(c.fadeDepthDb), 1);
    put(uint8_t(c.fadePeriodS), 1);
    put(uint8_t(c.qrmStations), 1);
    put(uint8_t(int8_t(c.qrmLevelDb)), 1);
    put(uint16_t(c.qrnPerMinute), 2);
    put(uint8_t(int8_t(c.qrnLevelDb)), 1);
    put(uint8_t(c.flutterHz), 1);
    return b;
}

inline BandSetup decodeBandSetup(const BandSetupBytes& b)
{
    size_t at = 0;
    auto get = [&](int bytes) {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint64_t(b[at++]) << (8 * i);
        return v;
    };
    BandSetup s;
    s.seed = get(8);
    s.toneHz = int32_t(uint16_t(get(2)));
    s.wantedRms = std::bit_cast<float>(uint32_t(get(4)));
    const uint8_t flags = uint8_t(get(1));
    BandConditions& c = s.conditions;
    c.noise = flags & 1;
    c.fading = flags & 2;
    c.qrm = flags & 4;
    c.qrn = flags & 8;
    c.flutter = flags & 16;
    c.snrDb = int8_t(get(1));
    c.bandwidthHz = int32_t(get(2));
    c.fadeDepthDb = int32_t(get(1));
    c.fadePeriodS = int32_t(get(1));
    c.qrmStations = int32_t(get(1));
    c.qrmLevelDb = int8_t(get(1));
    c.qrnPerMinute = int32_t(get(2));
    c.qrnLevelDb = int8_t(get(1));
    c.flutterHz = int32_t(get(1));
    c = c.clamped();
    return s;
}

/// Follows the band writes of a stream, for those that bring a fresh renderer
/// into the state of the stream so far: the setup the stage is on with.
class BandWriteState {
public:
    void record(const ChipWrite& w)
    {
        if (w.port == ChipPort::RenderBandSetup) {
            if (gathered_ < pending_.size())
                pending_[gathered_] = w.value;
            ++gathered_;
        } else if (w.port == ChipPort::RenderBand) {
            on_ = w.value != 0 && gathered_ == pending_.size();
            if (on_)
                setup_ = pending_;
            gathered_ = 0;
        }
    }

    bool on() const { return on_; }
    /// The setup the stage was last switched on with.
    const BandSetupBytes& setupBytes() const { return setup_; }

    /// Hands `put(port, value)` the writes that switch the stage on as it is.
    template <typename Put>
    void replay(Put&& put) const
    {
        if (!on_)
            return;
        for (uint8_t b : setup_)
            put(ChipPort::RenderBandSetup, b);
        put(ChipPort::RenderBand, uint8_t(1));
    }

private:
    BandSetupBytes pending_{};
    BandSetupBytes setup_{};
    size_t gathered_ = 0;
    bool on_ = false;
};
