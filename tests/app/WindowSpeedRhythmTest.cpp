// Speed and rhythm controls of the main window, driven through the widgets.

#include "WindowTestSupport.h"

#include "controls/TSpinSliderEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Sends a real double click to the left part of the control, at x 10 and half its height, so the
// preset logic is reached through the widget's own event handling and not by calling a slot.
void doubleClick(TSpinSliderEdit* spin)
{
    QTest::mouseDClick(spin, Qt::LeftButton, Qt::NoModifier, QPoint(10, spin->height() / 2));
}

} // namespace

// One double click: the speed in BpM before it and the preset expected after it.
struct PresetCase {
    int32_t from;
    int32_t to;
};

class SpeedPresetTest : public WindowTest, public ::testing::WithParamInterface<PresetCase> {};

// The preset has to arrive in four places: the BpM spin, the WpM spin, the engine's state and the
// target speed label. The presets used are multiples of five, so c.to / 5 is exact, for example
// 120 / 5 = 24.
TEST_P(SpeedPresetTest, DoubleClickJumpsToThePresetOfTheBand)
{
    const PresetCase c = GetParam();
    window->spnBpm->setValue(c.from);
    doubleClick(window->spnBpm);
    EXPECT_EQ(window->spnBpm->Value(), c.to);
    EXPECT_EQ(window->spnWPM->Value(), c.to / 5);
    EXPECT_EQ(window->engine().state.speedBpm, c.to);
    EXPECT_EQ(window->lblBpmSoll->text(), QString::number(c.to));
}

// A speed that is itself a preset moves on to the next one, 30 to 60 up to 180 to 240, and 240
// wraps round to 30. Another speed snaps to the nearest preset, the midpoint going up: 44 gives 30
// but 45 gives 60, 209 gives 180 but 210 gives 240. Above the top preset, 600 comes down to 240.
INSTANTIATE_TEST_SUITE_P(Bands, SpeedPresetTest,
                         ::testing::Values(PresetCase{123, 120}, PresetCase{240, 30}, PresetCase{600, 240},
                                           PresetCase{30, 60}, PresetCase{60, 120}, PresetCase{120, 180},
                                           PresetCase{180, 240}, PresetCase{44, 30}, PresetCase{45, 60},
                                           PresetCase{209, 180}, PresetCase{210, 240}));

TEST_F(WindowTest, DoubleClickOnTheWpmSpinUsesTheSamePresets)
{
    // The WpM unit is chosen first, which also makes the label show WpM at the end. 24 WpM is the
    // preset 120 BpM, so the double click moves on to 180 BpM, which is 36 WpM.
    window->rbtWpm->click();
    window->spnWPM->setValue(24);   // 120 BpM
    doubleClick(window->spnWPM);
    EXPECT_EQ(window->spnBpm->Value(), 180);
    EXPECT_EQ(window->spnWPM->Value(), 36);
    EXPECT_EQ(window->lblBpmSoll->text(), QStringLiteral("36"));
}

struct UnitSwitchCase {
    int32_t bpm;
    int32_t wpmBefore;    // value the WpM spin holds before the switch
    int32_t wpmShown;
    int32_t bpmAfter;
};

class SpeedUnitTest : public WindowTest, public ::testing::WithParamInterface<UnitSwitchCase> {};

// The switch divides by five and rounds to the nearest whole number. Only if that changes the WpM
// spin is five times the new value written back as the speed, so switching the unit can alter the
// speed itself.
TEST_P(SpeedUnitTest, SwitchingToWpmConvertsAndRoundsTheSpeed)
{
    const UnitSwitchCase c = GetParam();
    window->spnWPM->setValue(c.wpmBefore);
    // Set after the WpM spin, so the switch starts from c.bpm whatever the write to the other spin
    // did to the speed.
    window->spnBpm->setValue(c.bpm);
    window->rbtWpm->click();

    EXPECT_TRUE(window->wpmMode);
    EXPECT_EQ(window->spnWPM->Value(), c.wpmShown);
    EXPECT_EQ(window->spnBpm->Value(), c.bpmAfter);
    EXPECT_EQ(window->engine().state.speedBpm, c.bpmAfter);
    EXPECT_EQ(window->lblBpmSoll->text(), QString::number(c.wpmShown));
    // isHidden() tells whether the widget itself was hidden, so the check holds even if the page
    // or window around it is not on screen.
    EXPECT_FALSE(window->spnWPM->isHidden());
    EXPECT_TRUE(window->spnBpm->isHidden());
    EXPECT_FALSE(window->spnDeltaWpM->isHidden());
    EXPECT_TRUE(window->spnDeltaBpm->isHidden());
    // The label's shortcut moves the focus to its buddy, which therefore has to be the spin that
    // is shown.
    EXPECT_EQ(window->lblBpm->buddy(), window->spnWPM);
}

INSTANTIATE_TEST_SUITE_P(Rounding, SpeedUnitTest,
                         ::testing::Values(
                             // 123 BpM shows as 25 WpM, which writes 125 back.
                             UnitSwitchCase{123, 6, 25, 125},
                             // The spin already held 25: no change, the speed stays.
                             UnitSwitchCase{123, 25, 25, 123},
                             UnitSwitchCase{122, 6, 24, 120},
                             UnitSwitchCase{200, 6, 40, 200}));

TEST_F(WindowTest, SpeedUnitCaptionsFollowTheUnit)
{
    window->rbtWpm->click();
    EXPECT_EQ(window->lblBpmSollCpt->text(), QStringLiteral("WpM (Soll)"));
    EXPECT_EQ(window->lblBpmIstCpt->text(), QStringLiteral("WpM (Ist)"));
    EXPECT_EQ(window->lblGebeBpm->text(), QStringLiteral("WpM"));
    EXPECT_EQ(window->lblBpmWpm->text(), QStringLiteral("(WpM)"));

    window->rbtBpm->click();
    EXPECT_FALSE(window->wpmMode);
    EXPECT_EQ(window->lblBpmSollCpt->text(), QStringLiteral("BpM (Soll)"));
    EXPECT_EQ(window->lblBpmWpm->text(), QStringLiteral("(BpM)"));
    // The starting speed of 200 BpM is exactly 40 WpM, so going there and back loses nothing.
    EXPECT_EQ(window->lblBpmSoll->text(), QStringLiteral("200"));
    EXPECT_FALSE(window->spnBpm->isHidden());
    EXPECT_TRUE(window->spnWPM->isHidden());
    EXPECT_EQ(window->lblBpm->buddy(), window->spnBpm);
}

// The labels are converted from their rounded text, so a round trip can lose precision: 123 / 5 =
// 24.6 shows as 25 and returns as 125, 62 / 5 = 12.4 shows as 12 and returns as 60.
TEST_F(WindowTest, SpeedLabelsAreConvertedBothWays)
{
    window->lblBpmIst->setText(QStringLiteral("123"));
    window->lblGebeBpmWert->setText(QStringLiteral("62"));
    window->rbtWpm->click();
    EXPECT_EQ(window->lblBpmIst->text(), QStringLiteral("25"));
    EXPECT_EQ(window->lblGebeBpmWert->text(), QStringLiteral("12"));
    window->rbtBpm->click();
    EXPECT_EQ(window->lblBpmIst->text(), QStringLiteral("125"));
    EXPECT_EQ(window->lblGebeBpmWert->text(), QStringLiteral("60"));
}

TEST_F(WindowTest, WpmSpinsWriteFiveTimesTheirValue)
{
    window->rbtWpm->click();
    // One step up from 40 WpM gives 41, and 41 * 5 = 205 BpM reaches both the hidden BpM spin and
    // the engine.
    QTest::keyClick(window->spnWPM, Qt::Key_Up);
    EXPECT_EQ(window->spnWPM->Value(), 41);
    EXPECT_EQ(window->spnBpm->Value(), 205);
    EXPECT_EQ(window->engine().state.speedBpm, 205);
    QTest::keyClick(window->spnDeltaWpM, Qt::Key_Down);
    EXPECT_EQ(window->spnDeltaWpM->Value(), 39);
    EXPECT_EQ(window->spnDeltaBpm->Value(), 195);
}

TEST_F(WindowTest, SpeedChangeSetsTheSpeedAndMarksTheTiming)
{
    // Cleared first, so that a mark left from setting up the window cannot satisfy the check
    // below.
    window->engine().state.timingDirty = false;
    QTest::keyClick(window->spnBpm, Qt::Key_Up);
    EXPECT_EQ(window->engine().state.speedBpm, 201);
    EXPECT_TRUE(window->engine().state.timingDirty);
    EXPECT_EQ(window->lblBpmSoll->text(), QStringLiteral("201"));
}

// A typed 5 may be the start of a longer number. Until the value is large enough, the engine and
// the label keep the last accepted speed, 200.
TEST_F(WindowTest, SpeedBelowTenIsNotTaken)
{
    window->spnBpm->setText(QStringLiteral("5"));
    EXPECT_EQ(window->engine().state.speedBpm, 200);
    EXPECT_EQ(window->lblBpmSoll->text(), QStringLiteral("200"));
}

TEST_F(WindowTest, DuringARunWithVariationTheSpeedSpinIsIgnoredUntilTheVariationIsOff)
{
    window->ckbDeltaTempo->setCheckState(Qt::Checked);
    // The state is set directly, so the rule is tested without a sequencer really running and
    // changing the speed in between.
    window->runState = RunState::Running;
    window->spnBpm->setValue(150);
    EXPECT_EQ(window->engine().state.speedBpm, 200);

    // Grey ("once") also leaves the speed to the variation.
    window->ckbDeltaTempo->setCheckState(Qt::PartiallyChecked);
    window->spnBpm->setValue(160);
    EXPECT_EQ(window->engine().state.speedBpm, 200);

    // Unticking hands the speed back to the spin.
    window->ckbDeltaTempo->setCheckState(Qt::Unchecked);
    // The spin's present value is taken over, 160, and not the 150 set earlier.
    EXPECT_EQ(window->engine().state.speedBpm, 160);
}

// ---- rhythm -------------------------------------------------------------------

class RhythmSpinTest : public WindowTest, public ::testing::WithParamInterface<const char*> {};

// The parameter is the object name of the spin, looked up in the window's widget tree.
TEST_P(RhythmSpinTest, ChangingItByHandUnticksLerngerecht)
{
    auto* spin = window->findChild<TSpinSliderEdit*>(QString::fromLatin1(GetParam()));
    ASSERT_NE(spin, nullptr);
    // Without a ticked box at the start, the check that the key press unticks it would prove
    // nothing.
    ASSERT_TRUE(window->ckbLerngerecht->isChecked());
    window->engine().state.timingDirty = false;
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_FALSE(window->ckbLerngerecht->isChecked());
    EXPECT_TRUE(window->engine().state.timingDirty);
}

INSTANTIATE_TEST_SUITE_P(AllFour, RhythmSpinTest,
                         ::testing::Values("spnRatio", "spnStrLg", "spnZA", "spnWA"));

// The counterpart to the rhythm spins: a change of speed is no edit of the rhythm.
TEST_F(WindowTest, ChangingTheSpeedLeavesLerngerechtTicked)
{
    QTest::keyClick(window->spnBpm, Qt::Key_Down);
    EXPECT_TRUE(window->ckbLerngerecht->isChecked());
}

struct StretchCase {
    int16_t bpm;
    int32_t za;
    int32_t wa;
};

class StretchedSpacingTest : public WindowTest, public ::testing::WithParamInterface<StretchCase> {};

// Below 60 BpM both spacings grow as the speed falls, keeping their proportion of about 3 to 7;
// from 60 upwards they stay at 300 and 700. The pair 59 and 60 pins the limit: 310 and 725 against
// 300 and 700.
TEST_P(StretchedSpacingTest, StretchedSpacingShowsOnTheSpacingSpins)
{
    const StretchCase c = GetParam();
    window->spnBpm->setValue(c.bpm);
    // What the sequencer does at its next tick.
    window->RecomputeTiming();
    EXPECT_EQ(window->spnZA->Value(), c.za);
    EXPECT_EQ(window->spnWA->Value(), c.wa);
    // The window's own writes are no user edits.
    EXPECT_TRUE(window->ckbLerngerecht->isChecked());
    // If the flag stayed set, later edits by hand would pass for the window's own writes and no
    // longer untick the box.
    EXPECT_FALSE(window->timingUpdateInProgress);
}

INSTANTIATE_TEST_SUITE_P(Speeds, StretchedSpacingTest,
                         ::testing::Values(StretchCase{10, 3709, 8654}, StretchCase{30, 981, 2290},
                                           StretchCase{59, 310, 725}, StretchCase{60, 300, 700},
                                           StretchCase{200, 300, 700}));

// With a unit of 10 ms, a dot and its gap share 20 ms. A ratio of 90 splits them into 18 and 2,
// and the dash of 38 plus the same gap makes 40.
TEST_F(WindowTest, TimingFollowsTheSpinsThroughTheSequencerHost)
{
    window->ckbLerngerecht->setChecked(false);
    window->spnBpm->setValue(600);
    window->spnRatio->setValue(90);
    window->RecomputeTiming();
    const ElementTiming& t = window->engine().timing;
    EXPECT_EQ(t.unitMs, 10);
    EXPECT_EQ(t.dotMs, 18);
    EXPECT_EQ(t.dashMs, 38);
    EXPECT_EQ(t.elementGapMs, 2);
}

TEST_F(WindowTest, BackFromStretchedSpeedsTheSpacingReturnsToNorm)
{
    window->spnBpm->setValue(30);
    window->RecomputeTiming();
    // Makes sure the spacing really was stretched, or the return to 300 below would show nothing.
    ASSERT_EQ(window->spnZA->Value(), 981);
    window->spnBpm->setValue(120);
    window->RecomputeTiming();
    EXPECT_EQ(window->spnZA->Value(), 300);
    EXPECT_EQ(window->spnWA->Value(), 700);
    // The spins alone are not enough: the spacing the engine sends with has to return as well.
    EXPECT_EQ(window->engine().timing.charGapMs, 100);
}

TEST_F(WindowTest, TickingLerngerechtRestoresRatioAndDashAndStaysTicked)
{
    window->spnRatio->setValue(60);    // unticks it
    window->spnStrLg->setValue(400);
    ASSERT_FALSE(window->ckbLerngerecht->isChecked());
    // Set while the box is unticked, so the stretched spacing expected below comes from ticking
    // it.
    window->spnBpm->setValue(30);

    // Ticking writes to the rhythm spins itself, and those writes must not untick the box again.
    // The spacing is fitted to 30 BpM at once, with no call to RecomputeTiming.
    QTest::mouseClick(window->ckbLerngerecht, Qt::LeftButton);
    EXPECT_TRUE(window->ckbLerngerecht->isChecked());
    EXPECT_EQ(window->spnRatio->Value(), 50);
    EXPECT_EQ(window->spnStrLg->Value(), 300);
    EXPECT_EQ(window->spnZA->Value(), 981);
    EXPECT_EQ(window->spnWA->Value(), 2290);
    EXPECT_TRUE(window->engine().state.timingDirty);
}

TEST_F(WindowTest, LerngerechtIsLeftAloneWhileSettingsAreApplied)
{
    window->spnBpm->setValue(30);
    window->loadingSettings = true;
    // The box starts ticked, so it has to go off first for the second call to be a change. At 30
    // BpM that change would normally stretch the spacing to 981; with loadingSettings set it stays
    // at 300.
    window->ckbLerngerecht->setChecked(false);
    window->ckbLerngerecht->setChecked(true);
    window->loadingSettings = false;
    EXPECT_EQ(window->spnZA->Value(), 300);
}

TEST_F(WindowTest, RhythmDoubleClicksRestoreTheirDefaults)
{
    struct Case {
        TSpinSliderEdit* spin;
        int32_t edited;
        int32_t restored;
    };
    for (Case c : {Case{window->spnRatio, 70, 50}, Case{window->spnStrLg, 500, 300},
                   Case{window->spnZA, 600, 300}, Case{window->spnWA, 1200, 700}}) {
        // The edited value differs from the default, so a double click that did nothing would fail
        // the check.
        c.spin->setValue(c.edited);
        doubleClick(c.spin);
        EXPECT_EQ(c.spin->Value(), c.restored) << c.spin->objectName().toStdString();
    }
}

TEST_F(WindowTest, ResetRhythmRestoresTheNormAndUnticksLerngerechtWhenAValueChanged)
{
    // Values written by the program leave the box ticked...
    window->timingUpdateInProgress = true;
    window->spnRatio->setValue(60);
    window->spnStrLg->setValue(400);
    window->spnZA->setValue(500);
    window->spnWA->setValue(900);
    window->timingUpdateInProgress = false;
    ASSERT_TRUE(window->ckbLerngerecht->isChecked());

    // ...the reset is the user's edit.
    QTest::mouseClick(window->btnResetRhythm, Qt::LeftButton);
    EXPECT_EQ(window->spnRatio->Value(), 50);
    EXPECT_EQ(window->spnStrLg->Value(), 300);
    EXPECT_EQ(window->spnZA->Value(), 300);
    EXPECT_EQ(window->spnWA->Value(), 700);
    EXPECT_FALSE(window->ckbLerngerecht->isChecked());
}

// The reset writes the values the spins already hold. Nothing changes, so nothing counts as an
// edit and the box stays ticked.
TEST_F(WindowTest, ResetRhythmAtTheNormLeavesLerngerechtTicked)
{
    QTest::mouseClick(window->btnResetRhythm, Qt::LeftButton);
    EXPECT_TRUE(window->ckbLerngerecht->isChecked());
}

TEST_F(WindowTest, ResetRhythmWithTheUpdateFlagSetLeavesTheBoxAsItIs)
{
    // As the farewell at exit does it: the writes are no user edits.
    window->timingUpdateInProgress = true;
    window->spnRatio->setValue(60);
    // Called directly while the flag is set: the ratio still goes back from 60 to 50, only the
    // unticking is held off.
    window->btnResetRhythmClick();
    window->timingUpdateInProgress = false;
    EXPECT_TRUE(window->ckbLerngerecht->isChecked());
    EXPECT_EQ(window->spnRatio->Value(), 50);
}
