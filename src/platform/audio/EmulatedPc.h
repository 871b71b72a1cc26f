#pragma once
// The PC behind the port bus: the sound hardware and the game port, emulated.
//
// - PIT channel 2 (0x43 control, 0x42 count) and the speaker gate on 0x61;
// - a Sound Blaster at the card base: DSP reset on base+6, read status on
//   base+0xE and read data on base+0xA (0xAA after a reset); the FM chip's
//   first register set on base+0/1, base+8/9 and the AdLib ports 0x388/0x389,
//   its second set on base+2/3;
// - the game port 0x201, whose button 1 is the Morse key.
//
// Reads answer at once on the calling thread. Writes that change the sound go
// to the sound sink, stamped with the clock's current (nominal) time. Ports no
// device decodes read 0xFF and swallow writes, as on a real bus.

#include "platform/Clock.h"
#include "platform/PortBus.h"
#include "platform/audio/BandSetup.h"
#include "platform/audio/ChipWrite.h"
#include "platform/audio/FmChip.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

class EmulatedPc final : public PortBus {
public:
    static constexpr uint16_t kDefaultCardBase = 0x220;
    static constexpr uint16_t kGamePort = 0x201;

    /// `cardBase` is the Sound Blaster's base port (the "BLASTER" A field).
    EmulatedPc(const Clock& clock, SoundSink& sound, uint16_t cardBase = kDefaultCardBase);

    void out(uint16_t port, uint8_t value) override;
    uint8_t in(uint16_t port) override;

    /// Any thread: the state of the key on game-port button 1.
    void setKeyDown(bool down) { keyDown_.store(down, std::memory_order_relaxed); }
    bool keyDown() const { return keyDown_.load(std::memory_order_relaxed); }

    uint16_t cardBase() const { return cardBase_; }

    /// Send mode: while on, every sound write carries ChipWrite::immediate, so
    /// the sidetone follows the key at once rather than after the look-ahead
    /// that keyed practice text is played with.
    void setImmediateWrites(bool on) { immediateWrites_ = on; }
    bool immediateWrites() const { return immediateWrites_; }

    /// Which emulator plays the FM chip from now on (a setting of the
    /// renderer, sent along with the writes).
    void selectFmCore(FmCore core) { send(ChipPort::RenderFmCore, uint8_t(core)); }

    /// The band stage from now on, with `setup`. Conditions that are all off
    /// send nothing: the stream is then the one without a band.
    void startBand(const BandSetup& setup)
    {
        if (!setup.conditions.any())
            return;
        for (uint8_t b : encodeBandSetup(setup))
            send(ChipPort::RenderBandSetup, b);
        send(ChipPort::RenderBand, 1);
        bandOn_ = true;
    }
    /// The band stage off from now on (nothing sent when it is not on).
    void stopBand()
    {
        if (bandOn_)
            send(ChipPort::RenderBand, 0);
        bandOn_ = false;
    }
    /// How long the ramp of each speaker edge lasts from now on, in ms
    /// (0: hard edges; a setting of the renderer, sent along with the writes).
    void selectSoftEdges(uint8_t rampMs) { send(ChipPort::RenderSoftEdges, rampMs); }

    /// The base port named by the A field of a "BLASTER" value such as
    /// "A220 I5 D1 T4", read as the program reads it (BlasterVariable.h);
    /// nothing when the value has no usable A field.
    static std::optional<uint16_t> cardBaseFromBlaster(std::string_view blaster);

private:
    void send(ChipPort port, uint8_t value);
    std::optional<ChipPort> fmPort(uint16_t port) const;

    const Clock& clock_;
    SoundSink& sound_;
    uint16_t cardBase_;

    uint8_t port61Low_ = 0x00;    // bits 0..3 as last written
    bool dspResetHigh_ = false;
    bool dspByteReady_ = false;
    uint8_t dspData_ = 0xFF;
    bool immediateWrites_ = false;
    bool bandOn_ = false;
    std::atomic<bool> keyDown_{false};
};
