// The sound controls of the preferences page and the tone spin, driven
// through the widgets: the register values they write and the state they
// leave in the tone output.

#include "WindowTestSupport.h"

#include "controls/TSpinSliderEdit.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The tests look up synthesiser writes under this address. With rbtSB8 chosen the registers are
// written at 0x388 instead, eight higher.
constexpr uint16_t kSelect = 0x380;   // designed synthesiser address, "+0"

} // namespace

// Starts a test with page 5 in front, so that its controls can be clicked, and with an empty write
// list, so that checks on the first write or on no write at all see just what the test itself
// caused.
class ToneWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        clickTab(5);
        bus.writes.clear();
    }
};

TEST_F(ToneWindowTest, AddressButtonCyclesEightStepsBackToTheStart)
{
    // The last click brings back the caption 380 but pairs it with the DSP base 0x220, the same as
    // in the first row, so the caption alone does not give the base.
    const std::vector<std::pair<const char*, uint16_t>> cycle{
        {"220", 0x220}, {"210", 0x210}, {"230", 0x230}, {"240", 0x240},
        {"250", 0x250}, {"260", 0x260}, {"280", 0x280}, {"380", 0x220},
    };
    ASSERT_EQ(window->btnSBAdr->text(), QStringLiteral("380"));
    for (auto [text, dsp] : cycle) {
        bus.writes.clear();
        QTest::mouseClick(window->btnSBAdr, Qt::LeftButton);
        EXPECT_EQ(window->btnSBAdr->text(), QString::fromLatin1(text));
        EXPECT_EQ(window->engine().tone.dspBase, dsp) << text;
        // The tone is switched off first (speaker path: the gate port).
        ASSERT_FALSE(bus.writes.empty());
        EXPECT_EQ(bus.writes.front().port, 0x61);
    }
    EXPECT_EQ(window->engine().tone.oplBase, 0x380);
}

// The last two fields are the bytes expected in registers 0x40 and 0x43. The carrier level falls
// as the volume rises, (15 - volume) * 4, so timbre 2 with its volume of 14 gives 4.
struct TimbreCase {
    const char* radio;
    int timbre;
    uint8_t modulatorRegister;
    uint8_t carrierAtFullVolume;
};

class TimbreTest : public ToneWindowTest, public ::testing::WithParamInterface<TimbreCase> {};

TEST_P(TimbreTest, TimbreWritesTheModulatorLevelAndTheCorrectedVolume)
{
    const TimbreCase c = GetParam();
    // Start from another timbre so that selecting this one is a change.
    QRadioButton* other = c.timbre == 1 ? window->rbtTon4 : window->rbtTon1;
    QTest::mouseClick(other, Qt::LeftButton);
    // Drops the writes of the first click, so regs.front() below is the first register write of
    // the timbre under test and shows that 0x40 goes out before the carrier level.
    bus.writes.clear();

    auto* radio = window->findChild<QRadioButton*>(QString::fromLatin1(c.radio));
    ASSERT_NE(radio, nullptr);
    QTest::mouseClick(radio, Qt::LeftButton);
    ASSERT_TRUE(radio->isChecked());
    EXPECT_EQ(window->selectedTimbre(), c.timbre);

    const auto regs = bus.registerWrites(kSelect);
    ASSERT_FALSE(regs.empty());
    EXPECT_EQ(regs.front(), std::make_pair(uint8_t(0x40), c.modulatorRegister));
    EXPECT_EQ(bus.lastRegister(kSelect, 0x43), c.carrierAtFullVolume);
    EXPECT_EQ(window->engine().tone.carrierLevel, c.carrierAtFullVolume);
}

INSTANTIATE_TEST_SUITE_P(FourTimbres, TimbreTest,
                         ::testing::Values(TimbreCase{"rbtTon1", 1, 0xFF, 0},
                                           TimbreCase{"rbtTon2", 2, 0xA3, 4},
                                           TimbreCase{"rbtTon3", 3, 0x95, 12},
                                           TimbreCase{"rbtTon4", 4, 0x8A, 12}));

TEST_F(ToneWindowTest, VolumeZeroGivesTheQuietestLevelForEveryTimbre)
{
    for (QRadioButton* radio : {window->rbtTon2, window->rbtTon3, window->rbtTon4, window->rbtTon1}) {
        QTest::mouseClick(radio, Qt::LeftButton);
        // Going to 15 first makes the step to 0 a change, whatever volume the timbre left behind.
        // At 0 the level is (15 - 0) * 4 = 60, with no correction on top.
        window->spnLautstaerke->setValue(15);
        bus.writes.clear();
        window->spnLautstaerke->setValue(0);
        EXPECT_EQ(bus.lastRegister(kSelect, 0x43), 60) << radio->objectName().toStdString();
    }
}

TEST_F(ToneWindowTest, VolumeStepsWriteTheCarrierLevel)
{
    QTest::mouseClick(window->rbtTon2, Qt::LeftButton);   // correction 1
    QTest::keyClick(window->spnLautstaerke, Qt::Key_Down); // 14 - 1 = 13
    EXPECT_EQ(bus.lastRegister(kSelect, 0x43), (15 - 13) * 4);
}

// Both rates are 15 minus the spin value, so a release of 4 gives 11. Attack sits in the upper
// four bits of 0x60 and 0x63, release in the lower four of 0x80 and 0x83; shift and mask leave out
// the other half of the byte.
TEST_F(ToneWindowTest, AttackAndReleaseWriteBothOperatorsRates)
{
    window->spnAttack->setValue(15);
    EXPECT_EQ(bus.lastRegister(kSelect, 0x60) >> 4, 0);
    EXPECT_EQ(bus.lastRegister(kSelect, 0x63) >> 4, 0);
    QTest::keyClick(window->spnAttack, Qt::Key_Down);   // 14
    EXPECT_EQ(bus.lastRegister(kSelect, 0x60) >> 4, 1);

    window->spnRelease->setValue(15);
    EXPECT_EQ(bus.lastRegister(kSelect, 0x80) & 0x0F, 0);
    EXPECT_EQ(bus.lastRegister(kSelect, 0x83) & 0x0F, 0);
    window->spnRelease->setValue(4);
    EXPECT_EQ(bus.lastRegister(kSelect, 0x80) & 0x0F, 11);
    // The attack written before is kept.
    EXPECT_EQ(bus.lastRegister(kSelect, 0x60) >> 4, 1);
}

TEST_F(ToneWindowTest, PlusEightMovesTheFirstRegisterSet)
{
    QTest::mouseClick(window->rbtSB8, Qt::LeftButton);
    ASSERT_TRUE(window->engine().tone.registerOffset8());
    window->spnAttack->setValue(3);
    EXPECT_EQ(bus.lastRegister(0x388, 0x60), (15 - 3) << 4);
    // No byte equals -1, so this says that 0x60 was not written at the old address.
    EXPECT_EQ(bus.lastRegister(kSelect, 0x60), -1);

    QTest::mouseClick(window->rbtSB0, Qt::LeftButton);
    EXPECT_FALSE(window->engine().tone.registerOffset8());
}

// keyOn and keyOff differ in 0x20, the key-on bit. The bits below it hold the block and the top
// two bits of the frequency number: for 666 Hz, 0x0B is block 2 with top bits 3, which together
// with 0x69 make 0x369.
struct FrequencyCase {
    int32_t hz;
    uint8_t fnumLow, keyOn, keyOff;
};

class ToneFrequencyTest : public ToneWindowTest, public ::testing::WithParamInterface<FrequencyCase> {};

TEST_P(ToneFrequencyTest, ToneSpinComputesTheFmFrequency)
{
    const FrequencyCase c = GetParam();
    // A detour over another value, so that the second call is a change even if the spin already
    // stands at c.hz: 666 goes by way of 700, 800 by way of 666.
    window->spnTon->setValue(c.hz == 666 ? 700 : 666);
    window->spnTon->setValue(c.hz);
    const ToneOutput& tone = window->engine().tone;
    EXPECT_EQ(tone.fnumLow, c.fnumLow);
    EXPECT_EQ(tone.keyOnByte, c.keyOn);
    EXPECT_EQ(tone.keyOffByte, c.keyOff);
    // Computing writes no register.
    EXPECT_TRUE(bus.registerWrites(kSelect).empty());
}

INSTANTIATE_TEST_SUITE_P(Frequencies, ToneFrequencyTest,
                         ::testing::Values(FrequencyCase{666, 0x69, 0x2B, 0x0B},
                                           FrequencyCase{800, 0x0C, 0x2E, 0x0E}));

TEST_F(ToneWindowTest, DoubleClickOnTheToneSpinRestores666)
{
    window->spnTon->setValue(1000);
    QTest::mouseDClick(window->spnTon, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(window->spnTon->Value(), 666);
    EXPECT_EQ(window->toneSpinValue(), 666);
}

// The output being left is silenced before the other takes over: the speaker gate when switching
// to FM, register 0xB0 when switching back.
TEST_F(ToneWindowTest, BlasterBoxSwitchesThePathAfterATurnOff)
{
    QTest::mouseClick(window->ckbBlaster, Qt::LeftButton);
    EXPECT_TRUE(window->engine().tone.fmEnabled);
    // The speaker was turned off on the way.
    ASSERT_FALSE(bus.writes.empty());
    EXPECT_EQ(bus.writes.front().port, 0x61);

    bus.writes.clear();
    QTest::mouseClick(window->ckbBlaster, Qt::LeftButton);
    EXPECT_FALSE(window->engine().tone.fmEnabled);
    // Now the synthesiser's key-off went out first.
    EXPECT_EQ(bus.registerWrites(kSelect).front().first, 0xB0);
}

TEST_F(ToneWindowTest, ToneSettingsGatherTheSoundControls)
{
    QTest::mouseClick(window->ckbBlaster, Qt::LeftButton);
    QTest::mouseClick(window->rbtTon3, Qt::LeftButton);
    window->spnTon->setValue(800);
    window->spnAttack->setValue(4);
    window->spnRelease->setValue(5);
    // Set after the timbre, since choosing a timbre moves the volume spin to its own corrected
    // value and would replace the 9.
    window->spnLautstaerke->setValue(9);
    const ToneSettings s = window->toneSettings();
    EXPECT_TRUE(s.blaster);
    EXPECT_EQ(s.timbre, 3);
    EXPECT_EQ(s.toneHz, 800);
    EXPECT_EQ(s.attack, 4);
    EXPECT_EQ(s.release, 5);
    EXPECT_EQ(s.volume, 9);
}
