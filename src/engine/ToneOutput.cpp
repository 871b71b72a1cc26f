#include "engine/ToneOutput.h"

#include "platform/BlasterVariable.h"

#include <cctype>
#include <cstdio>

ToneOutput::ToneOutput(PortBus& bus, const int16_t& toneHz, KeyPicture* picture)
    : bus_(bus), toneHz_(toneHz), picture_(picture)
{
    // A tone-off before the first tone-on writes savedPort61 back to the gate
    // port. Starting from the port's own value (speaker bits cleared) keeps
    // the other bits of that port as they were instead of zeroing them.
    savedPort61 = uint8_t(bus_.in(ports::kSpeakerGate) & 0xFC);
}

int16_t TimbreModulatorLevel(int32_t timbre)
{
    switch (timbre) {
    case 2: return 35;
    case 3: return 21;
    case 4: return 10;
    default: return 127;
    }
}

int32_t TimbreVolumeCorrection(int32_t timbre)
{
    switch (timbre) {
    case 2: return 1;
    case 3:
    case 4: return 3;
    default: return 0;
    }
}

// On the emulated card a register write takes effect at its time stamp; the
// chip's settling delays after the register number and the value therefore
// need no waiting here.
void ToneOutput::WriteSynthRegister(uint8_t reg, uint8_t value)
{
    uint16_t select = uint16_t(plus8_ ? oplBase + 8 : oplBase);
    bus_.out(select, reg);
    bus_.out(uint16_t(select + 1), value);
}

void ToneOutput::WriteSynthRegister2(uint8_t reg, uint8_t value)
{
    bus_.out(uint16_t(oplBase + 2), reg);
    bus_.out(uint16_t(oplBase + 3), value);
}

void ToneOutput::ResetAndDetect()
{
    bus_.out(uint16_t(dspBase + 6), 1);
    bus_.out(uint16_t(dspBase + 6), 0);
    uint8_t status = bus_.in(uint16_t(dspBase + 0xE));
    blasterDetected = (status & 0x80) != 0 && bus_.in(uint16_t(dspBase + 0xA)) == 0xAA;
    for (int r = 0; r <= 255; ++r) {
        WriteSynthRegister(uint8_t(r), 0);
        WriteSynthRegister2(uint8_t(r), 0);
    }
    WriteSynthRegister2(5, 0);   // OPL3-compatible chips stay in OPL2 mode
}

void ToneOutput::InitSynth()
{
    ResetAndDetect();
    WriteSynthRegister(0x20, 0x24);
    WriteSynthRegister(0x40, uint8_t((modulatorLevel + 0x80) & 0xFF));
    WriteSynthRegister(0x60, attackDecay);
    WriteSynthRegister(0x80, sustainRelease);
    WriteSynthRegister(0xA0, 0x98);
    WriteSynthRegister(0x23, 0x24);
    WriteSynthRegister(0x43, 0x00);
    WriteSynthRegister(0x63, attackDecay);
    WriteSynthRegister(0x83, sustainRelease);
    WriteSynthRegister(0xC0, 0x3A);
    WriteSynthRegister(0xE0, 0x00);
    WriteSynthRegister(0xE3, 0x00);
}

void ToneOutput::ComputeFmFrequency(int32_t toneValue)
{
    uint16_t f = uint16_t(toneValue * 577 / 440);
    int block = 2;
    while (f > 1023) {
        f >>= 1;
        ++block;
    }
    fnumLow = uint8_t(f & 0xFF);
    keyOnByte = uint8_t((f >> 8) | 0x20 | (block << 2));
    keyOffByte = uint8_t(keyOnByte & 0xDF);
}

void ToneOutput::ApplyEnvelope()
{
    WriteSynthRegister(0x60, attackDecay);
    WriteSynthRegister(0x80, sustainRelease);
    WriteSynthRegister(0x63, attackDecay);
    WriteSynthRegister(0x83, sustainRelease);
    WriteSynthRegister(0x43, carrierLevel);
}

uint16_t ToneOutput::SpeakerDivisor(int32_t toneHz)
{
    // Below 19 Hz the divisor would not fit the counter's 16 bits; the tone
    // spin stops at 30 Hz, but a value typed below its minimum gets here.
    if (toneHz < 19)
        toneHz = 19;
    return uint16_t(ports::kPitClockHz / uint32_t(toneHz));
}

void ToneOutput::ToneOn()
{
    if (fmEnabled) {
        WriteSynthRegister(0xA0, fnumLow);
        WriteSynthRegister(0xB0, keyOnByte);
    } else {
        bus_.out(ports::kPitControl, 0xB6);
        uint16_t d = SpeakerDivisor(toneHz_);
        bus_.out(ports::kPitChannel2, uint8_t(d & 0xFF));
        bus_.out(ports::kPitChannel2, uint8_t(d >> 8));
        savedPort61 = uint8_t(bus_.in(ports::kSpeakerGate) & 0xFC);
        bus_.out(ports::kSpeakerGate, uint8_t(savedPort61 | 3));
    }
    showKey(true);
}

void ToneOutput::ToneOff()
{
    if (fmEnabled)
        WriteSynthRegister(0xB0, keyOffByte);
    else
        bus_.out(ports::kSpeakerGate, savedPort61);
    showKey(false);
}

void ToneOutput::showKey(bool pressed)
{
    if (picture_)
        picture_->showKeyPressed(pressed);
}

void ToneOutput::spnAttackChange(int32_t attack)
{
    attackDecay = uint8_t((attackDecay & 0x0F) | ((15 - attack) << 4));
    ApplyEnvelope();
}

void ToneOutput::spnReleaseChange(int32_t release)
{
    sustainRelease = uint8_t((sustainRelease & 0xF0) | ((15 - release) & 0x0F));
    ApplyEnvelope();
}

void ToneOutput::spnLautstaerkeChange(int32_t volume, int32_t timbre)
{
    int32_t a = volume - TimbreVolumeCorrection(timbre);
    if (a < 0)
        a = 0;
    carrierLevel = uint8_t((15 - a) * 4);
    ApplyEnvelope();
}

void ToneOutput::selectTimbre(int32_t timbre, int32_t toneValue, int32_t volume)
{
    modulatorLevel = TimbreModulatorLevel(timbre);
    WriteSynthRegister(0x40, uint8_t((modulatorLevel + 0x80) & 0xFF));
    ComputeFmFrequency(toneValue);
    spnLautstaerkeChange(volume, timbre);
}

void ToneOutput::ckbBlasterClick(bool ticked)
{
    ToneOff();
    fmEnabled = ticked;
}

void ToneOutput::PrepareToneOutput(const ToneSettings& s)
{
    if (!s.blaster) {
        fmEnabled = false;
        return;
    }
    fmEnabled = true;
    InitSynth();
    ComputeFmFrequency(s.toneHz);
    carrierLevel = uint8_t((15 - s.volume) * 4);
    attackDecay = uint8_t((attackDecay & 0x0F) | ((15 - s.attack) << 4));
    sustainRelease = uint8_t((sustainRelease & 0xF0) | ((15 - s.release) & 0x0F));
    ApplyEnvelope();
    if (s.timbre >= 1 && s.timbre <= 4)
        selectTimbre(s.timbre, s.toneHz, s.volume);
}

std::string ToneOutput::btnSBAdrClick()
{
    ToneOff();
    static constexpr uint16_t kCycle[] = {0x380, 0x220, 0x210, 0x230, 0x240, 0x250, 0x260, 0x280};
    constexpr size_t n = sizeof kCycle / sizeof kCycle[0];
    for (size_t i = 0; i < n; ++i) {
        if (kCycle[i] == oplBase) {
            oplBase = kCycle[(i + 1) % n];
            break;
        }
    }
    dspBase = oplBase == 0x380 ? 0x220 : oplBase;
    return AddressText(oplBase);
}

std::string ToneOutput::AddressText(uint16_t address)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%03X", unsigned(address & 0xFFF));
    return buf;
}

std::optional<uint16_t> ToneOutput::FindBlasterAddress(const std::vector<std::string>& environment, bool& found)
{
    const BlasterVariable blaster = findBlasterVariable(environment);
    found = blaster.found;
    return blaster.address;
}

void ToneOutput::settleCardAddress(const std::vector<std::string>& environment, bool addressSaved)
{
    dspBase = oplBase == 0x380 ? 0x220 : oplBase;
    bool found = false;
    // A variable without a usable address field would point the card at
    // port 0, where system devices sit: the address we have stays.
    if (const std::optional<uint16_t> address = FindBlasterAddress(environment, found)) {
        // The synthesiser sits on the card the variable names.
        dspBase = *address;
        oplBase = dspBase;
    } else if (!addressSaved) {
        // Nothing saved and nothing named: the synthesiser of the card whose
        // DSP we detect. A saved address (0x380 is the AdLib at 0x388 with
        // "+8") stays as the user chose it.
        oplBase = dspBase;
    }
}
