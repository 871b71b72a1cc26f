// Practice runs through the real window: Start, Pause, Continue and Stop
// pressed as a user presses them, at scripted virtual times, and what the
// run keyed (the speaker edges), showed and logged.

#include "WindowTestSupport.h"

#include "app/PanelWidgets.h"
#include "controls/TSpinSliderEdit.h"
#include "support/KeyedText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

class WindowPracticeRunTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window->frameMarks.ready = true;   // as after the splash
        window->spnBpm->setValue(60);       // a unit of 100 ms
        window->spnGruppenZahl->setValue(1);
        window->ckbBlaster->setChecked(false);
        // Set 1 holds only "e", set 2 stays as it is; set 1 is chosen.
        window->cmbBu->setEditText(QStringLiteral("e"));
        window->rbtGruppen->setChecked(true);
        window->rbtMenge1->setChecked(true);
        window->ckbMitlesen->setCheckState(Qt::Checked);
    }
    void pressStart() { QTest::mouseClick(window->btnStart, Qt::LeftButton); }
    /// Presses a button at virtual time `atMs` after now (inside the run).
    void pressAt(TimeMs atMs, QPushButton* button)
    {
        timers.callAt(start_ + atMs, [button] { QTest::mouseClick(button, Qt::LeftButton); });
    }
    /// Edges from the writes recorded since begin(), in ms after it.
    std::vector<SpeakerEdge> edges() const
    {
        std::vector<SpeakerEdge> r = bus.speakerEdges(from_);
        for (SpeakerEdge& e : r)
            e.timeMs -= start_;
        return r;
    }
    void begin()
    {
        from_ = bus.writes.size();
        start_ = timers.nowMs();
    }

    size_t from_ = 0;
    TimeMs start_ = 0;
};

const std::vector<SpeakerEdge> kKa{{50, true},   {350, false},  {450, true},  {550, false}, {650, true},
                                   {950, false}, {1050, true}, {1150, false}, {1250, true}, {1550, false}};

std::vector<SpeakerEdge> dots(std::initializer_list<TimeMs> onTimes)
{
    std::vector<SpeakerEdge> r;
    for (TimeMs t : onTimes) {
        r.push_back({t, true});
        r.push_back({t + 100, false});
    }
    return r;
}

std::vector<SpeakerEdge> join(std::initializer_list<std::vector<SpeakerEdge>> parts)
{
    std::vector<SpeakerEdge> r;
    for (const auto& p : parts)
        r.insert(r.end(), p.begin(), p.end());
    return r;
}

std::vector<SpeakerEdge> arAt(TimeMs t)
{
    return {{t, true},        {t + 100, false}, {t + 200, true},  {t + 500, false}, {t + 600, true},
            {t + 700, false}, {t + 800, true},  {t + 1100, false}, {t + 1200, true}, {t + 1300, false}};
}

} // namespace

TEST_F(WindowPracticeRunTest, StartKeysKaAGroupItsSpaceAndArThenTheWindowIsIdleAgain)
{
    begin();
    pressStart();   // returns when the run has ended
    EXPECT_EQ(edges(), join({kKa, dots({2250, 2650, 3050, 3450, 3850}), arAt(4650)}));

    EXPECT_EQ(window->runState, RunState::Idle);
    EXPECT_EQ(window->btnStart->text(), window->LoadText(100));
    EXPECT_FALSE(window->btnFertig->isEnabled());
    EXPECT_TRUE(window->tabTabSet->isEnabled());
    EXPECT_TRUE(window->rbtGrpEinfach->isEnabled());
    EXPECT_EQ(window->lblZeichenZahl->text(), "5");
    EXPECT_EQ(window->lblGruppenZahl->text(), "1");
    EXPECT_EQ(window->lblZeit->text(), "2");           // the last count: 1.8 s after KA
    EXPECT_EQ(window->lblBpmIst->text(), "167");       // 5 letters in 1.8 s
    EXPECT_EQ(window->pnlOutput->text(), "eeeee ");
    EXPECT_EQ(window->checkLog.text(), "eeeee ");

    // The second run begins with an empty line in the check log.
    pressStart();
    EXPECT_EQ(window->checkLog.text(), "eeeee \r\n\r\neeeee ");
}

TEST_F(WindowPracticeRunTest, PauseAndContinueLeaveThePausedTimeOutOfTheElapsedTime)
{
    begin();
    pressAt(2300, window->btnStart);    // Pause during the first dot: after it
    pressAt(12450, window->btnStart);   // Continue ten seconds later
    timers.callAt(start_ + 5000, [this] {
        EXPECT_EQ(window->runState, RunState::Paused);
        EXPECT_EQ(window->btnStart->text(), window->LoadText(102));
        EXPECT_TRUE(window->tabTabSet->isEnabled());
        EXPECT_TRUE(window->btnFertig->isEnabled());
    });
    pressStart();
    // The second character was loaded at 2450 when the pause took effect;
    // its dot starts one interval (a character gap) after Continue.
    EXPECT_EQ(edges(), join({kKa, dots({2250, 12650, 13050, 13450, 13850}), arAt(14650)}));
    EXPECT_EQ(window->lblZeit->text(), "2");
    EXPECT_EQ(window->lblBpmIst->text(), "167");
}

TEST_F(WindowPracticeRunTest, StopEndsARunAtOnceWithoutAr)
{
    struct Case {
        const char* name;
        bool pauseFirst;
        TimeMs stopAtMs;
        std::vector<SpeakerEdge> expected;
    };
    const Case cases[] = {
        // At 3000 the third e is loaded but not begun: it is dropped.
        {"running", false, 3000, join({kKa, dots({2250, 2650})})},
        {"paused", true, 6000, join({kKa, dots({2250})})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        begin();
        if (c.pauseFirst)
            pressAt(2300, window->btnStart);
        pressAt(c.stopAtMs, window->btnFertig);
        pressStart();
        EXPECT_EQ(timers.nowMs() - start_, c.stopAtMs) << "the run ends at once";
        EXPECT_EQ(edges(), c.expected);
        EXPECT_EQ(window->runState, RunState::Idle);
        EXPECT_EQ(window->btnStart->text(), window->LoadText(100));
        EXPECT_TRUE(window->btnStart->isEnabled());
        EXPECT_FALSE(window->btnFertig->isEnabled());
    }
}

TEST_F(WindowPracticeRunTest, StartForcesTheSpeedIntoItsRangeAndWaitsForTheSplash)
{
    window->frameMarks.ready = false;
    begin();
    pressStart();
    EXPECT_TRUE(bus.speakerEdges(from_).empty());
    EXPECT_EQ(window->runState, RunState::Idle);

    window->frameMarks.ready = true;
    window->spnBpm->setMaxValue(1500);
    window->spnBpm->setValue(1000);
    window->spnGruppenZahl->setValue(1);
    pressStart();
    EXPECT_EQ(window->spnBpm->Value(), 600);
}
