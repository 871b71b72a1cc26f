// Send mode through the real window: the key through the key-input hub at
// virtual times, the start and end buttons clicked, the sidetone on the bus,
// the decoded text and speed on the page, the keyed run and the check log.

#include "WindowTestSupport.h"

#include "app/KeyPicture.h"
#include "app/PanelWidgets.h"
#include "controls/TSpinButtonFast.h"
#include "controls/TSpinSliderEdit.h"
#include "keying/KeyedRun.h"
#include "keying/Oscillogram.h"
#include "keying/SendMode.h"
#include "platform/keyinput/KeyInputHub.h"

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

namespace {

class SendingTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        clickTab(4);
        window->immediateSoundWrites = [this](bool on) { immediateLog.push_back(on); };
    }

    /// Schedules the key: marks positive, gaps negative, from `startMs` on.
    /// Returns the time the last interval ends.
    TimeMs scheduleKeying(TimeMs startMs, const std::vector<int32_t>& intervals)
    {
        TimeMs t = startMs;
        for (int32_t d : intervals) {
            if (d > 0) {
                keyAt(t, true);
                t += d;
                keyAt(t, false);
            } else {
                t += -d;
            }
        }
        return t;
    }
    void keyAt(TimeMs t, bool down)
    {
        timers.callAt(t, [this, t, down] { window->keyInputHub().setKey(down, t); });
    }
    void clickAt(TimeMs t, QPushButton* button)
    {
        timers.callAt(t, [button] { QTest::mouseClick(button, Qt::LeftButton); });
    }
    /// Clicks "start send mode"; returns when send mode has ended.
    void runSendMode() { QTest::mouseClick(window->btnStartGeben, Qt::LeftButton); }

    std::vector<bool> immediateLog;
};

TEST_F(SendingTest, KeyingEAndTShowsTheCharactersTheSpeedAndRecordsTheRun)
{
    const TimeMs t0 = timers.nowMs() + 500;
    const TimeMs end = scheduleKeying(t0, {100, -300, 300, -200, 100, -1000});
    // While keying: the controls are locked.
    bool lockedWhileKeying = false;
    timers.callAt(t0 + 50, [&] {
        lockedWhileKeying = !window->btnStartGeben->isEnabled() && window->btnEndGeben->isEnabled()
                            && !window->tabTabSet->isEnabled() && !window->pnlBedienContainer->isEnabled()
                            && !window->btnPlaybackGeben->isEnabled() && !window->pnlGebeWerte->isVisible()
                            && window->Image1->pressedShown();
    });
    clickAt(end, window->btnEndGeben);
    const size_t writesBefore = bus.writes.size();
    runSendMode();

    EXPECT_TRUE(lockedWhileKeying);
    EXPECT_EQ(window->pnlGebeZeichen->text(), QStringLiteral("E"));   // the last E, by the timeout
    EXPECT_EQ(window->lblGebeBpmWert->text(), QStringLiteral("60"));
    EXPECT_EQ(window->keyedRun().entries(), (std::vector<int32_t>{0, 100, 300, 300, 200, 100, 1000, 1000}));

    // The sidetone followed the key to the millisecond.
    const std::vector<SpeakerEdge> edges = bus.speakerEdges(writesBefore);
    const std::vector<SpeakerEdge> expected{{t0, true},        {t0 + 100, false}, {t0 + 400, true},
                                            {t0 + 700, false}, {t0 + 900, true},  {t0 + 1000, false}};
    EXPECT_EQ(edges, expected);
    EXPECT_EQ(immediateLog, (std::vector<bool>{true, false}));

    // The check log: the template between line ends, then what was decoded.
    const std::string log = window->checkLog.text();
    const std::string shown = window->lblVorlage->text().toStdString();
    EXPECT_NE(log.find("\r\n" + shown.substr(0, 10)), std::string::npos) << log;
    EXPECT_EQ(log.substr(log.size() - 4), "ETE ");   // one space after the long pause

    // The idle window.
    EXPECT_TRUE(window->btnStartGeben->isEnabled());
    EXPECT_FALSE(window->btnEndGeben->isEnabled());
    EXPECT_TRUE(window->btnPlaybackGeben->isEnabled());
    EXPECT_TRUE(window->pnlGebeWerte->isVisible());
    EXPECT_TRUE(window->spfOszi->isEnabled());
    EXPECT_TRUE(window->tabTabSet->isEnabled());
    EXPECT_TRUE(window->pnlBedienContainer->isEnabled());
    EXPECT_EQ(window->lblEleWert1->text(), QStringLiteral("0"));
    EXPECT_FALSE(window->engine().ftmTimer2.Enabled());
    EXPECT_TRUE(window->engine().state.betweenChars);
    EXPECT_FALSE(window->sendMode().active());
}

TEST_F(SendingTest, TheTemplateHoldsTwentyGroupsOrCallsigns)
{
    for (bool callsigns : {false, true}) {
        (callsigns ? window->rbtPseudorufzeichen : window->rbtGruppen)->setChecked(true);
        clickAt(timers.nowMs() + 10, window->btnEndGeben);
        runSendMode();
        const QString text = window->lblVorlage->text();
        const QStringList items = text.split(u' ', Qt::SkipEmptyParts);
        EXPECT_EQ(items.size(), 20) << text.toStdString();
        EXPECT_TRUE(text.endsWith(u' '));
        for (const QString& item : items) {
            if (callsigns) {
                EXPECT_EQ(item, item.toLower());
                EXPECT_GE(item.size(), 4);
                EXPECT_LE(item.size(), 10);
            } else {
                EXPECT_EQ(item.size(), 5);
            }
        }
        // Ended without a key-down: nothing to play.
        EXPECT_EQ(window->keyedRun().size(), 2u);
    }
}

TEST_F(SendingTest, AKeyHeldWhenSendModeStartsIsWaitedOut)
{
    window->keyInputHub().setKey(true, timers.nowMs());
    window->keyInputHub().deliverPending();
    const TimeMs t0 = timers.nowMs() + 300;
    keyAt(t0, false);   // the release of the key held at the start
    const TimeMs end = scheduleKeying(t0 + 500, {100, -300, 100, -300});
    clickAt(end, window->btnEndGeben);
    runSendMode();
    EXPECT_EQ(window->keyedRun().entries(), (std::vector<int32_t>{0, 100, 300, 100, 300, 300}));
}

TEST_F(SendingTest, ClosingTheWindowDuringSendModeEndsItAndTheWindowStays)
{
    const TimeMs end = scheduleKeying(timers.nowMs() + 100, {100, -300});
    timers.callAt(end, [this] { window->close(); });
    runSendMode();
    EXPECT_FALSE(window->sendMode().active());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->keyedRun().size(), 4u);
}

} // namespace
