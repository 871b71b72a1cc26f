#pragma once
// The keyed tone: PC speaker through channel 2 of the interval timer, or one
// voice of the OPL2 FM synthesiser on a Sound Blaster / AdLib card, both
// driven port by port. Also the key picture that goes down while the tone
// sounds, and the card's address and detection.

#include "platform/PortBus.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// The picture of the straight key; the window implements it.
class KeyPicture {
public:
    virtual ~KeyPicture() = default;
    virtual void showKeyPressed(bool pressed) = 0;
};

/// The values of the sound controls that PrepareToneOutput reads.
struct ToneSettings {
    bool blaster = false;   ///< ckbBlaster: the FM path
    int32_t toneHz = 666;   ///< spnTon
    int32_t attack = 0;     ///< spnAttack, 0..15, 0 fastest
    int32_t release = 0;    ///< spnRelease, 0..15, 0 fastest
    int32_t volume = 15;    ///< spnLautstaerke, 0..15, 15 loudest
    int32_t timbre = 1;     ///< rbtTon1..rbtTon4
};

namespace ports {
inline constexpr uint16_t kPitChannel2 = 0x42;
inline constexpr uint16_t kPitControl = 0x43;
inline constexpr uint16_t kSpeakerGate = 0x61;
inline constexpr uint32_t kPitClockHz = 1193180;
} // namespace ports

class ToneOutput {
public:
    /// `toneHz` is the speaker frequency the sequencer keeps up to date.
    ToneOutput(PortBus& bus, const int16_t& toneHz, KeyPicture* picture = nullptr);

    void setKeyPicture(KeyPicture* picture) { picture_ = picture; }

    void ToneOn();
    void ToneOff();
    void PrepareToneOutput(const ToneSettings& settings);
    void InitSynth();
    void ResetAndDetect();
    void ComputeFmFrequency(int32_t toneValue);
    void ApplyEnvelope();
    void WriteSynthRegister(uint8_t reg, uint8_t value);
    void WriteSynthRegister2(uint8_t reg, uint8_t value);

    // The logic of the sound controls' handlers.
    void spnAttackChange(int32_t attack);
    void spnReleaseChange(int32_t release);
    void spnLautstaerkeChange(int32_t volume, int32_t timbre);
    /// rbtTon1Click .. rbtTon4Click.
    void selectTimbre(int32_t timbre, int32_t toneValue, int32_t volume);
    void ckbBlasterClick(bool ticked);
    /// Steps the synthesiser address through its cycle; returns the new text
    /// of the address button.
    std::string btnSBAdrClick();
    /// rbtSB0 / rbtSB8: the first register set at oplBase or oplBase + 8.
    void setRegisterOffset8(bool plus8) { plus8_ = plus8; }
    bool registerOffset8() const { return plus8_; }

    /// Start-up: the DSP base from the synthesiser base, then the address of
    /// the "BLASTER" variable of `environment` if it gives one, which both
    /// bases take. Without one, a synthesiser base the settings file held
    /// (`addressSaved`) stays; otherwise it is settled on the DSP base.
    void settleCardAddress(const std::vector<std::string>& environment, bool addressSaved = false);

    /// The speaker divisor for a frequency, 1193180 ÷ Hz, with the frequency
    /// kept at 19 Hz or more so that the divisor fits in 16 bits.
    static uint16_t SpeakerDivisor(int32_t toneHz);

    /// The address as the button shows it: three hexadecimal digits.
    static std::string AddressText(uint16_t address);

    /// The address of the "BLASTER" variable among `environment`'s entries;
    /// nothing when it gives none. `found` tells whether the variable is set.
    static std::optional<uint16_t> FindBlasterAddress(const std::vector<std::string>& environment, bool& found);

    bool fmEnabled = false;
    uint16_t oplBase = 0x380;
    uint16_t dspBase = 0x220;
    bool blasterDetected = false;
    uint8_t savedPort61 = 0;
    uint8_t fnumLow = 0;
    uint8_t keyOnByte = 0;
    uint8_t keyOffByte = 0;
    int16_t modulatorLevel = 0;
    uint8_t attackDecay = 0;
    uint8_t sustainRelease = 0;
    uint8_t carrierLevel = 0;

private:
    void showKey(bool pressed);

    PortBus& bus_;
    const int16_t& toneHz_;
    KeyPicture* picture_;
    bool plus8_ = false;
};

/// The modulator level of each timbre 1..4 (127 silences the modulator).
int16_t TimbreModulatorLevel(int32_t timbre);
/// The volume correction of each timbre: 0, 1, 3, 3.
int32_t TimbreVolumeCorrection(int32_t timbre);
