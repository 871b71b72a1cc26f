#include "platform/audio/EmulatedPc.h"

#include "platform/BlasterVariable.h"

namespace {

constexpr uint16_t kPitCounter2 = 0x42;
constexpr uint16_t kPitControl = 0x43;
constexpr uint16_t kSpeakerPort = 0x61;
constexpr uint16_t kAdLibAddress = 0x388;

// Port 0x61 reads back its low four bits as written. The upper four are
// status lines on a real PC (refresh toggle, timer 2 output, parity flags);
// they read as the quiet constant of a machine with timer 2 output high.
constexpr uint8_t kPort61Status = 0x20;

constexpr uint8_t kGamePortIdle = 0xF0;
constexpr uint8_t kGamePortButton1 = 0x10;

constexpr uint8_t kDspReadyMark = 0xAA;
constexpr uint8_t kOplStatusIdle = 0x00;   // no timer has expired

} // namespace

EmulatedPc::EmulatedPc(const Clock& clock, SoundSink& sound, uint16_t cardBase)
    : clock_(clock), sound_(sound), cardBase_(cardBase)
{
}

void EmulatedPc::send(ChipPort port, uint8_t value)
{
    sound_.submit(ChipWrite{clock_.nowMs(), port, value, immediateWrites_});
}

std::optional<ChipPort> EmulatedPc::fmPort(uint16_t port) const
{
    if (port == cardBase_ || port == cardBase_ + 8 || port == kAdLibAddress)
        return ChipPort::OplAddress;
    if (port == cardBase_ + 1 || port == cardBase_ + 9 || port == kAdLibAddress + 1)
        return ChipPort::OplData;
    if (port == cardBase_ + 2)
        return ChipPort::OplAddress2;
    if (port == cardBase_ + 3)
        return ChipPort::OplData2;
    return std::nullopt;
}

void EmulatedPc::out(uint16_t port, uint8_t value)
{
    switch (port) {
    case kPitControl:
        send(ChipPort::PitControl, value);
        return;
    case kPitCounter2:
        send(ChipPort::PitCounter2, value);
        return;
    case kSpeakerPort:
        port61Low_ = value & 0x0F;
        send(ChipPort::SpeakerGate, value);
        return;
    default:
        break;
    }
    if (port == cardBase_ + 6) {
        // The DSP resets on the falling edge of its reset line and then has
        // its ready mark waiting in the read buffer.
        bool high = (value & 1) != 0;
        if (dspResetHigh_ && !high) {
            dspData_ = kDspReadyMark;
            dspByteReady_ = true;
        } else if (high) {
            dspByteReady_ = false;
        }
        dspResetHigh_ = high;
        return;
    }
    if (auto fm = fmPort(port))
        send(*fm, value);
}

uint8_t EmulatedPc::in(uint16_t port)
{
    if (port == kSpeakerPort)
        return uint8_t(kPort61Status | port61Low_);
    if (port == kGamePort)
        return keyDown() ? uint8_t(kGamePortIdle & ~kGamePortButton1) : kGamePortIdle;
    if (port == cardBase_ + 0xE)
        return dspByteReady_ ? 0xFF : 0x7F;
    if (port == cardBase_ + 0xA) {
        dspByteReady_ = false;
        return dspData_;
    }
    if (port == cardBase_ + 0xC)
        return 0x7F;   // DSP write buffer: ready for a command
    if (port == cardBase_ || port == cardBase_ + 8 || port == kAdLibAddress)
        return kOplStatusIdle;
    return 0xFF;
}

std::optional<uint16_t> EmulatedPc::cardBaseFromBlaster(std::string_view blaster)
{
    return blasterAddressField(blaster);
}
