/*
 * Checks tone generation on the PC speaker and on an FM sound card by recording the port writes it
 * causes and comparing them with expected bytes. Nothing reaches hardware: a recording bus
 * collects the writes, and its table of read values plays the card's answers. Google Test builds a
 * new fixture for each test, so bus and tone state carry over only within one test, including from
 * row to row of its loops. Tests that compare a complete list of writes therefore clear the
 * recording first.
 */
#include "engine/ToneOutput.h"
#include "support/RecordingBus.h"

#include <gtest/gtest.h>

namespace {

class ToneOutputTest : public ::testing::Test {
protected:
    RecordingBus bus;
    int16_t toneHz = 666;
    // Members are initialised in declaration order, so bus and toneHz must stay above tone, which
    // is built from them.
    ToneOutput tone{bus, toneHz};

    // Plays a DSP that is present: bit 7 at base + 0xE says a byte is waiting, and base + 0xA
    // delivers 0xAA, the answer to a reset.
    void dspAnswers(uint16_t base)
    {
        bus.readValues[uint16_t(base + 0xE)] = 0x80;
        bus.readValues[uint16_t(base + 0xA)] = 0xAA;
    }
};

TEST_F(ToneOutputTest, SpeakerDivisors)
{
    // The quotient is cut off, not rounded: 1193180 / 666 = 1791.6 gives 1791. Below 19 Hz the
    // divisor stays at 62798, since 5 Hz would need 238636, too much for 16 bits, and 0 Hz would
    // divide by zero.
    const std::pair<int, uint16_t> cases[] = {{666, 1791}, {30, 39772}, {6600, 180}, {19, 62798}, {5, 62798}, {0, 62798}};
    for (auto [hz, divisor] : cases)
        EXPECT_EQ(ToneOutput::SpeakerDivisor(hz), divisor) << hz;
}

TEST_F(ToneOutputTest, SpeakerToneOnAndOffWriteTheTimerAndTheGate)
{
    class Picture : public KeyPicture {
    public:
        void showKeyPressed(bool p) override { states.push_back(p); }
        std::vector<bool> states;
    } picture;
    tone.setKeyPicture(&picture);
    bus.writes.clear();
    tone.ToneOn();
    // 0xB6 announces a low byte and then a high byte for timer channel 2; 0xFF and 0x06 make
    // 0x06FF = 1791. The gate comes last, with bits 0 and 1 set on top of 0x30.
    EXPECT_EQ(bus.writes, (std::vector<PortWrite>{{0, 0x43, 0xB6}, {0, 0x42, 0xFF}, {0, 0x42, 0x06}, {0, 0x61, 0x33}}));
    tone.ToneOn();   // a second tone-on leaves the speaker on ...
    EXPECT_EQ(bus.writes.back().value, 0x33);
    tone.ToneOff();  // ... and the next tone-off silences it
    EXPECT_EQ(bus.writes.back(), (PortWrite{0, 0x61, 0x30}));
    // The picture is told of each call, so the repeated tone-on appears as a second true.
    EXPECT_EQ(picture.states, (std::vector<bool>{true, true, false}));
}

TEST_F(ToneOutputTest, ToneOffBeforeAnyToneOnKeepsTheGatePortsOtherBits)
{
    RecordingBus b;
    // Set before the ToneOutput is built, so the value is in place for whatever it reads from the
    // port. Tone-off clears only bits 0 and 1: 0x3F becomes 0x3C.
    b.readValues[0x61] = 0x3F;
    int16_t hz = 666;
    ToneOutput t(b, hz);
    t.ToneOff();
    EXPECT_EQ(b.writes.back(), (PortWrite{0, 0x61, 0x3C}));
}

TEST_F(ToneOutputTest, FmFrequencyBytes)
{
    struct Row { int hz; uint8_t fnumLow, keyOn, keyOff; };
    // Key-on is 0x20 | block << 2 | the top two bits of f. For 666 Hz, f 873 = 0x369 leaves 0x69
    // as low byte, and 0x20 | 2 << 2 | 3 = 0x2B. Key-off is the same byte without 0x20, so pitch
    // and block survive the release.
    const Row rows[] = {
        {666, 0x69, 0x2B, 0x0B},   // f 873, block 2
        {800, 0x0C, 0x2E, 0x0E},
        {1000, 0x8F, 0x2E, 0x0E},  // f 655, block 3
        {6600, 0x1C, 0x3A, 0x1A},  // f 540, block 6
    };
    for (const Row& r : rows) {
        tone.ComputeFmFrequency(r.hz);
        EXPECT_EQ(tone.fnumLow, r.fnumLow) << r.hz;
        EXPECT_EQ(tone.keyOnByte, r.keyOn) << r.hz;
        EXPECT_EQ(tone.keyOffByte, r.keyOff) << r.hz;
    }
}

TEST_F(ToneOutputTest, VolumeWithTimbreCorrection)
{
    tone.oplBase = 0x220;
    // The level is an attenuation: 0 is loudest. At volume 15 only the timbre's correction
    // remains. At volume 0 every timbre must end at 60; simply adding the correction would give up
    // to 72, beyond the register's six-bit level field.
    const int expected15[] = {0, 4, 12, 12};
    for (int timbre = 1; timbre <= 4; ++timbre) {
        tone.spnLautstaerkeChange(15, timbre);
        EXPECT_EQ(tone.carrierLevel, expected15[timbre - 1]) << timbre;
        tone.spnLautstaerkeChange(0, timbre);
        EXPECT_EQ(tone.carrierLevel, 60) << timbre;
    }
    // Each volume step is four carrier steps of 0.75 dB: 3 dB.
    tone.spnLautstaerkeChange(10, 1);
    // (15 - 10) * 4 = 20, with no correction for timbre 1.
    EXPECT_EQ(tone.carrierLevel, 20);
    EXPECT_EQ(bus.registerWrites(0x220).back(), (std::pair<uint8_t, uint8_t>{0x43, 20}));
}

TEST_F(ToneOutputTest, EnvelopeAndTimbreRegisters)
{
    tone.oplBase = 0x220;
    tone.spnAttackChange(15);
    EXPECT_EQ(tone.attackDecay >> 4, 0);   // attack 15: rate 0, the tone never rises
    tone.spnAttackChange(0);
    // The setting runs against the chip's rate: 15 - 0 = 15 goes into the high nibble, the attack;
    // the low nibble is the decay. Release is inverted likewise in its low nibble, so 4 gives
    // 0x0B.
    EXPECT_EQ(tone.attackDecay, 0xF0);
    tone.spnReleaseChange(15);
    EXPECT_EQ(tone.sustainRelease & 0x0F, 0);
    tone.spnReleaseChange(4);
    EXPECT_EQ(tone.sustainRelease, 0x0B);
    bus.writes.clear();
    tone.spnReleaseChange(4);
    using RW = std::pair<uint8_t, uint8_t>;
    // Setting an unchanged value still writes the full set: envelope bytes for the modulator
    // (0x60, 0x80), the same for the carrier (0x63, 0x83), then the carrier level.
    EXPECT_EQ(bus.registerWrites(0x220),
              (std::vector<RW>{{0x60, 0xF0}, {0x80, 0x0B}, {0x63, 0xF0}, {0x83, 0x0B}, {0x43, tone.carrierLevel}}));

    const uint8_t modulator[] = {0xFF, 0xA3, 0x95, 0x8A};
    for (int timbre = 1; timbre <= 4; ++timbre) {
        bus.writes.clear();
        tone.selectTimbre(timbre, 666, 15);
        auto regs = bus.registerWrites(0x220);
        // An assertion that ends the test, because front() and back() on an empty vector are
        // undefined.
        ASSERT_FALSE(regs.empty());
        // The modulator level goes out first and the carrier level last. The low six bits are the
        // level, the top two the key scaling: 0x95 for timbre 3 holds level 21.
        EXPECT_EQ(regs.front(), (RW{0x40, modulator[timbre - 1]}));
        EXPECT_EQ(regs.back().first, 0x43);
    }
}

TEST_F(ToneOutputTest, PlusEightMovesOnlyTheFirstRegisterSet)
{
    tone.oplBase = 0x380;
    tone.dspBase = 0x220;
    // The offset moves the first set from 0x380 to 0x388 while the second stays at 0x382. The DSP
    // base lies elsewhere, so its reset adds nothing to either count.
    tone.setRegisterOffset8(true);
    tone.ResetAndDetect();
    auto first = bus.registerWrites(0x388);
    auto second = bus.registerWrites(0x382);
    EXPECT_EQ(first.size(), 256u);
    EXPECT_EQ(second.size(), 257u);   // 0..255 and register 5 once more
    EXPECT_TRUE(bus.registerWrites(0x380).empty());
}

TEST_F(ToneOutputTest, DetectionNeedsStatusBitAndAA)
{
    tone.dspBase = 0x220;
    tone.ResetAndDetect();
    EXPECT_FALSE(tone.blasterDetected);
    // The reset is a 1 followed by a 0 at base + 6, and it is sent even when no card answers.
    auto resets = bus.writesTo(0x226);
    ASSERT_EQ(resets.size(), 2u);
    EXPECT_EQ(resets[0].value, 1);
    EXPECT_EQ(resets[1].value, 0);
    dspAnswers(0x220);
    tone.ResetAndDetect();
    EXPECT_TRUE(tone.blasterDetected);
    // The status bit is still set here, so the wrong data byte alone must turn detection off
    // again; an earlier success may not stick.
    bus.readValues[0x22A] = 0xAB;
    tone.ResetAndDetect();
    EXPECT_FALSE(tone.blasterDetected);
}

TEST_F(ToneOutputTest, PrepareToneOutputInitialisesTheChipAndAppliesTheTimbre)
{
    tone.oplBase = 0x220;
    ToneSettings s;
    s.blaster = true;
    s.toneHz = 800;
    s.attack = 4;
    s.release = 4;
    s.volume = 15;
    s.timbre = 3;
    tone.PrepareToneOutput(s);
    EXPECT_TRUE(tone.fmEnabled);
    EXPECT_EQ(tone.keyOnByte, 0x2E);
    EXPECT_EQ(tone.attackDecay, 0xB0);
    EXPECT_EQ(tone.sustainRelease, 0x0B);
    EXPECT_EQ(tone.carrierLevel, 12);
    // The low six bits of timbre 3's modulator byte, 0x95 & 0x3F.
    EXPECT_EQ(tone.modulatorLevel, 21);
    bus.writes.clear();
    tone.ToneOn();
    tone.ToneOff();
    using RW = std::pair<uint8_t, uint8_t>;
    // Once prepared, a tone needs only the frequency and key bytes. Levels and envelope are not
    // sent again, and tone-off just repeats 0xB0 without the key bit 0x20.
    EXPECT_EQ(bus.registerWrites(0x220), (std::vector<RW>{{0xA0, 0x0C}, {0xB0, 0x2E}, {0xB0, 0x0E}}));
    s.blaster = false;
    tone.PrepareToneOutput(s);
    EXPECT_FALSE(tone.fmEnabled);
}

TEST_F(ToneOutputTest, AddressButtonCyclesEightStepsBackTo380)
{
    const char* expected[] = {"220", "210", "230", "240", "250", "260", "280", "380"};
    tone.oplBase = 0x380;
    for (const char* text : expected) {
        EXPECT_EQ(tone.btnSBAdrClick(), text);
        // The DSP follows the chosen address except at 0x380, where it falls back to 0x220.
        EXPECT_EQ(tone.dspBase, tone.oplBase == 0x380 ? 0x220 : tone.oplBase);
    }
    tone.oplBase = 0x2A0;   // not in the cycle: stays
    EXPECT_EQ(tone.btnSBAdrClick(), "2A0");
}

TEST_F(ToneOutputTest, BlasterEnvironmentParsing)
{
    // found reports that the variable exists, even when it yields no address; settling the card
    // address has to cope with both cases.
    struct Row { std::vector<std::string> env; std::optional<uint16_t> address; bool found; };
    // Digits count by position from 0x100 down, so "A22" is 2 * 0x100 + 2 * 0x10 = 0x220. The
    // whole name must match, which is why SOUNDBLASTER and BLASTERX are passed over.
    const Row rows[] = {
        {{"BLASTER=A220 I5 D1"}, 0x220, true},
        {{"BLASTER=A240 I7"}, 0x240, true},
        {{"BLASTER=A2 20"}, 0x220, true},                                     // blanks are skipped
        {{"BLASTER=A22"}, 0x220, true},                                       // the place values run from 0x100
        {{"blaster=a260"}, 0x260, true},                                      // any case
        {{"BLASTER=I5 D1 A280"}, 0x280, true},                                // the A field anywhere
        {{"PATH=/usr/bin", "BLASTER=A220", "blaster=A280 T6"}, 0x280, true},  // a later entry wins
        {{"BLASTER=I5 D1"}, std::nullopt, true},                              // no A field
        {{"BLASTER=A I5"}, std::nullopt, true},                               // an A field without digits
        {{"BLASTER=A000"}, std::nullopt, true},                               // port 0
        {{"BLASTER=A2201"}, 0x220, true},                                     // digits past the third count nothing
        {{"BLASTER="}, std::nullopt, true},
        {{"PWD=/home/u/soundblaster", "SOUNDBLASTER=A240", "BLASTERX=A260"}, std::nullopt, false},
        {{"HOME=/root"}, std::nullopt, false},
    };
    for (const Row& r : rows) {
        bool found = false;
        EXPECT_EQ(ToneOutput::FindBlasterAddress(r.env, found), r.address) << r.env.back();
        EXPECT_EQ(found, r.found) << r.env.back();
    }
}

TEST_F(ToneOutputTest, CardAddressSettlesOnTheDspBase)
{
    struct Row {
        uint16_t oplBase;
        // Whether oplBase came from saved settings. It matters for 0x380 without an address in the
        // environment: saved it stays, unsaved it gives way to the DSP's 0x220.
        bool saved;
        std::vector<std::string> env;
        uint16_t dspBase, settledOplBase;
    };
    const Row rows[] = {
        {0x380, false, {}, 0x220, 0x220},                     // nothing saved: the card whose DSP we detect
        {0x380, true, {}, 0x220, 0x380},                      // a saved 0x380 stays (AdLib at 0x388 with "+8")
        {0x380, true, {"BLASTER=A260 I5"}, 0x260, 0x260},     // the variable names the card
        {0x240, true, {"BLASTER=A260 I5"}, 0x260, 0x260},
        {0x240, true, {"BLASTER=I5 D1"}, 0x240, 0x240},       // no address in it: the previous one stays
        {0x380, true, {"BLASTER=A"}, 0x220, 0x380},
        {0x380, false, {"BLASTER=A"}, 0x220, 0x220},
        {0x240, true, {"PWD=/home/u/soundblaster"}, 0x240, 0x240},
    };
    for (const Row& r : rows) {
        // Only oplBase is set anew; dspBase still holds the previous row's result. The fifth row
        // expects 0x240 after a row that left 0x260, so the DSP base must be derived afresh on
        // each call.
        tone.oplBase = r.oplBase;
        tone.settleCardAddress(r.env, r.saved);
        EXPECT_EQ(tone.dspBase, r.dspBase) << std::hex << r.oplBase << " saved " << r.saved;
        EXPECT_EQ(tone.oplBase, r.settledOplBase) << std::hex << r.oplBase << " saved " << r.saved;
    }
}

} // namespace
