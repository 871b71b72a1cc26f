#pragma once
// What the emulated chips were last told, kept on the writing side: when the
// sound device comes back after it vanished, a fresh renderer is brought to
// the same state (every FM register, the PIT count and the speaker gate)
// before the program's next write reaches it, the band stage of a run that
// goes on included.

#include "platform/audio/BandSetup.h"
#include "platform/audio/ChipWrite.h"

#include <array>
#include <cstdint>
#include <optional>

class ChipStateShadow {
public:
    void record(const ChipWrite& w)
    {
        switch (w.port) {
        case ChipPort::OplAddress: address_[0] = w.value; break;
        case ChipPort::OplAddress2: address_[1] = w.value; break;
        case ChipPort::OplData: store(0, w.value); break;
        case ChipPort::OplData2: store(1, w.value); break;
        case ChipPort::PitControl:
            pitControl_ = w.value;
            lowNext_ = true;
            havePitControl_ = true;
            break;
        case ChipPort::PitCounter2:
            if (lowNext_)
                countLow_ = w.value;
            else
                countHigh_ = w.value;
            lowNext_ = !lowNext_;
            break;
        case ChipPort::SpeakerGate: gate_ = w.value; break;
        case ChipPort::RenderFmCore: fmCore_ = w.value; break;
        case ChipPort::RenderBandSetup:
        case ChipPort::RenderBand: band_.record(w); break;
        case ChipPort::RenderSoftEdges: softEdges_ = w.value; break;
        }
    }

    /// Writes the recorded state into `sink`, each write immediate.
    void replay(SoundSink& sink, TimeMs nowMs) const
    {
        auto send = [&](ChipPort port, uint8_t value) { sink.submit(ChipWrite{nowMs, port, value, true}); };
        if (fmCore_)
            send(ChipPort::RenderFmCore, *fmCore_);
        if (softEdges_)
            send(ChipPort::RenderSoftEdges, *softEdges_);
        for (int set = 0; set < 2; ++set)
            for (int reg = 0; reg < 256; ++reg)
                if (written_[size_t(set)][size_t(reg)]) {
                    send(set == 0 ? ChipPort::OplAddress : ChipPort::OplAddress2, uint8_t(reg));
                    send(set == 0 ? ChipPort::OplData : ChipPort::OplData2, registers_[size_t(set)][size_t(reg)]);
                }
        if (havePitControl_) {
            send(ChipPort::PitControl, pitControl_);
            send(ChipPort::PitCounter2, countLow_);
            send(ChipPort::PitCounter2, countHigh_);
        }
        send(ChipPort::SpeakerGate, gate_);
        band_.replay(send);
    }

private:
    void store(int set, uint8_t value)
    {
        registers_[size_t(set)][address_[set]] = value;
        written_[size_t(set)][address_[set]] = true;
    }

    std::array<std::array<uint8_t, 256>, 2> registers_{};
    std::array<std::array<bool, 256>, 2> written_{};
    uint8_t address_[2] = {0, 0};
    uint8_t pitControl_ = 0;
    uint8_t countLow_ = 0;
    uint8_t countHigh_ = 0;
    bool lowNext_ = true;
    bool havePitControl_ = false;
    uint8_t gate_ = 0;
    std::optional<uint8_t> fmCore_;
    BandWriteState band_;
    std::optional<uint8_t> softEdges_;
};
