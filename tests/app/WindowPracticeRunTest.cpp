// Practice runs through the real window: Start, Pause, Continue and Stop
// pressed as a user presses them, at scripted virtual times, and what the
// run keyed (the speaker edges), showed and logged.

#include "WindowTestSupport.h"

#include "app/PanelWidgets.h"
#include "controls/TSpinSliderEdit.h"
#include "support/Files.h"
#include "support/KeyedText.h"

#include "app/TfrmDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include "practice/HeadlessPractice.h"

#include <functional>
#include <sys/stat.h>
#include <sstream>

namespace {

class WindowPracticeRunTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // As after the splash, a unit of 100 ms; set 1 holds only "e", set 2
        // stays as it is; set 1 is chosen.
        oneSecondOfE(*window);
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

TEST_F(WindowPracticeRunTest, ALessonSetsTheFieldsTheListenButtonsAndWhatIsDrawn)
{
    window->spnLekt->setValue(1);
    window->rbtLektBis->setChecked(true);
    EXPECT_EQ(window->cmbBu->currentText(), "elv");
    EXPECT_EQ(window->cmbZi->currentText(), "0");
    EXPECT_EQ(window->cmbSonderZ->currentText(), ">");
    EXPECT_TRUE(window->ckbSonder2->isChecked());
    EXPECT_FALSE(window->rbtGrpEinfach->isEnabled());   // lessons: groups and plain text only
    EXPECT_FALSE(window->rbtDatei->isEnabled());
    QStringList captions;
    for (QPushButton* b : window->btnChr())
        captions << b->text();
    EXPECT_EQ(captions, (QStringList{"e", "l", "v", "0", "[KA]"}));

    window->spnLekt->setValue(2);
    EXPECT_EQ(window->cmbBu->currentText(), "elvasq");
    EXPECT_FALSE(window->ckbSonder2->isChecked());   // '>' stays in its field but is not drawn

    // A run of lesson 2, mixed sets, draws nothing else.
    window->rbtGemischt->setChecked(true);
    window->spnAnteil->setValue(50);
    window->spnGruppenZahl->setValue(30);
    window->spnBpm->setValue(300);
    window->nextRunSeed = 5;
    pressStart();
    const std::string log = window->checkLog.text();
    ASSERT_GT(log.size(), 100u);
    EXPECT_EQ(log.find_first_not_of("elvasq0 "), std::string::npos) << log;
    EXPECT_NE(log.find('0'), std::string::npos);

    window->spnLekt->setValue(19);
    EXPECT_EQ(window->Label16->text(), window->texts.englishUi ? "All" : "Alle");
    for (QPushButton* b : window->btnChr())
        EXPECT_TRUE(b->text().isEmpty());
    EXPECT_EQ(window->cmbBu->currentText(), "abcdefghijklmnopqrstuvwxyz");

    window->rbtAlle->setChecked(true);
    EXPECT_TRUE(window->rbtGrpEinfach->isEnabled());
    EXPECT_TRUE(window->rbtDatei->isEnabled());
}

TEST_F(WindowPracticeRunTest, AListenButtonKeysItsCharacterWhileHeldAndCountsNothing)
{
    window->spnLekt->setValue(1);
    window->rbtLektBis->setChecked(true);
    struct Case {
        int button;
        TimeMs releaseAtMs;
        QString shown;
        std::vector<SpeakerEdge> expected;
    };
    // The first copy is loaded 80 ms after the press and keyed from the next
    // tick on. A short click keys the character once; held, each load while
    // the button is down adds a copy (E: loads at 80, 360, 760, 1160).
    const Case cases[] = {
        {0, 10, "E", dots({160})},
        {0, 900, "E", dots({160, 560, 960})},
        {4, 10, "[KA]", {{160, true}, {460, false}, {560, true}, {660, false}, {760, true}, {1060, false},
                         {1160, true}, {1260, false}, {1360, true}, {1660, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        begin();
        QString shownWhilePlaying;
        bool startLocked = false;
        timers.callAt(start_ + 5, [&] {
            shownWhilePlaying = window->lblLernZeichen->isVisible() ? window->lblLernZeichen->text() : "";
            startLocked = !window->btnChr1->isEnabled();
            // Start (its default key: a mouse click would release the hold) is
            // ignored while a character plays.
            QTest::keyClick(window.get(), Qt::Key_Return);
            EXPECT_EQ(window->runState, RunState::Idle);
        });
        timers.callAt(start_ + c.releaseAtMs, [this] { QTest::mouseRelease(window->gpbInfo, Qt::LeftButton); });
        QTest::mousePress(window->btnChr()[size_t(c.button)], Qt::LeftButton);
        EXPECT_EQ(edges(), c.expected);
        EXPECT_EQ(shownWhilePlaying, c.shown);
        EXPECT_TRUE(startLocked);
        EXPECT_FALSE(window->lblLernZeichen->isVisible());
        EXPECT_EQ(window->runState, RunState::Idle);
        EXPECT_TRUE(window->btnChr1->isEnabled());
        EXPECT_TRUE(window->checkLog.text().empty());
        QTest::mouseRelease(window->btnChr()[size_t(c.button)], Qt::LeftButton);
    }
}

TEST_F(WindowPracticeRunTest, OnlyAMousePressPlaysAListenButtonAndStopEndsAHeldOne)
{
    window->spnLekt->setValue(1);
    window->rbtLektBis->setChecked(true);
    // Presses without a mouse: they have no release that would end the
    // repetition, so they play nothing. (Should one play, the release at
    // 5 s ends it, and the test sees the copies keyed.)
    const std::pair<const char*, std::function<void(QPushButton*)>> presses[] = {
        {"Space", [](QPushButton* b) { QTest::keyClick(b, Qt::Key_Space); }},
        {"click()", [](QPushButton* b) { b->click(); }},
    };
    for (const auto& [name, press] : presses) {
        SCOPED_TRACE(name);
        begin();
        timers.callAt(start_ + 5000, [this] { QTest::mouseRelease(window->gpbInfo, Qt::LeftButton); });
        window->btnChr1->setFocus();
        press(window->btnChr1);
        EXPECT_TRUE(edges().empty());
        EXPECT_FALSE(window->listenPlaying);
        EXPECT_TRUE(window->btnChr1->isEnabled());
        EXPECT_TRUE(window->rbtGruppen->isEnabled());
        timers.runUntil(start_ + 5000);
    }

    // A mouse press whose release never arrives: Esc (Stop) ends the
    // repetition after the copy being keyed (the release at 4 s, should it
    // not, ends the test).
    begin();
    timers.callAt(start_ + 1000, [this] { QTest::keyClick(window.get(), Qt::Key_Escape); });
    timers.callAt(start_ + 4000, [this] { QTest::mouseRelease(window->gpbInfo, Qt::LeftButton); });
    QTest::mousePress(window->btnChr1, Qt::LeftButton);
    EXPECT_EQ(edges(), dots({160, 560, 960}));
    EXPECT_FALSE(window->listenPlaying);
    EXPECT_TRUE(window->btnChr1->isEnabled());
    EXPECT_FALSE(window->btnFertig->isEnabled());
    QTest::mouseRelease(window->btnChr1, Qt::LeftButton);
}

TEST_F(WindowPracticeRunTest, TheListenCharacterHidesTheCountersBehindIt)
{
    window->spnLekt->setValue(1);
    window->rbtLektBis->setChecked(true);
    window->lblZeichenZahl->setText(QStringLiteral("8888"));
    window->lblGruppenZahl->setText(QStringLiteral("8888"));
    QImage shown;
    begin();
    timers.callAt(start_ + 5, [&] { shown = window->gpbInfo->grab().toImage(); });
    timers.callAt(start_ + 10, [this] { QTest::mouseRelease(window->gpbInfo, Qt::LeftButton); });
    QTest::mousePress(window->btnChr1, Qt::LeftButton);
    QTest::mouseRelease(window->btnChr1, Qt::LeftButton);
    ASSERT_FALSE(shown.isNull());
    // The column of the counts lies beside the large E: there the label's
    // own background is all there is to see.
    const QColor background = window->lblLernZeichen->palette().color(QPalette::Window);
    const qreal dpr = shown.devicePixelRatio();
    const QRect column = window->lblZeichenZahl->geometry().united(window->lblGruppenZahl->geometry());
    int other = 0;
    for (int y = column.top(); y <= column.bottom(); ++y)
        for (int x = column.left(); x <= column.right(); ++x)
            other += shown.pixelColor(int(x * dpr), int(y * dpr)) != background;
    EXPECT_EQ(other, 0);
}

TEST_F(WindowPracticeRunTest, AListenButtonBeforeTheFirstRunLeavesTheSetChoiceAsItWas)
{
    window->spnLekt->setValue(1);
    window->rbtLektBis->setChecked(true);
    window->rbtGemischt->setChecked(true);
    window->pools = CharacterPools();   // as after the start: no run has built the sets yet
    begin();
    timers.callAt(start_ + 10, [this] { QTest::mouseRelease(window->gpbInfo, Qt::LeftButton); });
    QTest::mousePress(window->btnChr1, Qt::LeftButton);
    QTest::mouseRelease(window->btnChr1, Qt::LeftButton);
    ASSERT_FALSE(edges().empty()) << "the character was keyed";
    EXPECT_TRUE(window->rbtGemischt->isChecked());
    for (QRadioButton* b : {window->rbtMenge1, window->rbtMenge2, window->rbtGetrennt, window->rbtGemischt})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

TEST_F(WindowPracticeRunTest, ClosingTheWindowDuringARunEndsTheRunWithTheProgram)
{
    window->ckbSaveOnExit->setChecked(false);
    window->spnGruppenZahl->setValue(60);
    begin();
    bool closed = false;
    timers.callAt(start_ + 3000, [&] {
        QTimer::singleShot(0, [this] { window->frmDlg()->btnOK->click(); });
        closed = window->close();
    });
    pressStart();   // returns when the run loop has seen the exit
    EXPECT_TRUE(closed);
    EXPECT_TRUE(window->engine().state.quitRequested);
    EXPECT_FALSE(window->engine().ftmTimer.Enabled());
    // The character in progress at 3000 (the third e, loaded at 2850) is
    // finished; nothing after it, and no AR.
    EXPECT_EQ(edges(), join({kKa, dots({2250, 2650})}));
    EXPECT_TRUE(window->tabTabSet->isEnabled());
}

TEST_F(WindowPracticeRunTest, PlainTextAndFileRunsFromTheWindow)
{
    window->memEdit->setPlainText(QStringLiteral("Der Hund, der Hund."));
    window->rbtKlartext->setChecked(true);
    window->rbtNormal->setChecked(true);
    clickTab(2);
    clickTab(0);   // leaving the editor builds the word list
    EXPECT_EQ(window->lblWort->text(), "4");
    window->scrWort->setValue(3);
    window->spnGruppenZahl->setValue(3600);
    pressStart();
    EXPECT_EQ(window->checkLog.text(), "der hund. ");
    EXPECT_EQ(window->practiceMode, PracticeMode::PlainText);

    // An empty editor: Start shows the editor instead.
    window->memEdit->clear();
    pressStart();
    EXPECT_EQ(window->tabTabSet->currentIndex(), 2);
    EXPECT_EQ(window->runState, RunState::Idle);
    clickTab(0);

    QTemporaryDir dir;
    const QString path = dir.filePath("text.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ab\ncd");
    }
    window->practiceFileName = dir.filePath("missing.txt");
    window->rbtDatei->setChecked(true);
    bus.writes.clear();
    pressStart();   // a file that does not exist: nothing is keyed
    EXPECT_TRUE(bus.speakerEdges().empty());
    EXPECT_EQ(window->runState, RunState::Idle);
    window->practiceFileName = path;
    pressStart();
    // Every Start separates the runs in the log, also the two that began
    // none (the empty editor, the missing file).
    EXPECT_EQ(window->checkLog.text(), "der hund. \r\n\r\n\r\n\r\n\r\n\r\nab cd");
    EXPECT_TRUE(window->fileRunStarted);
}

TEST_F(WindowPracticeRunTest, AFifoAsTheFileIsNotWaitedForAndKeysNothing)
{
    // Nobody may ever write to it: Start must not wait for that.
    QTemporaryDir dir;
    const QString path = dir.filePath("pipe.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    window->practiceFileName = path;
    window->rbtDatei->setChecked(true);
    bus.writes.clear();
    FifoWatchdog watchdog(path, FifoWatchdog::Program::Reads);
    pressStart();
    EXPECT_FALSE(watchdog.stuck()) << "Start waited for a program to write to the FIFO";
    EXPECT_TRUE(bus.speakerEdges().empty());
    EXPECT_EQ(window->runState, RunState::Idle);
    EXPECT_TRUE(window->btnStart->isEnabled());
}

TEST_F(WindowPracticeRunTest, AFileThatCannotBeReadToItsEndEndsTheRunAndSaysSo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("text.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abc def");
    }
    window->openPracticeFile = [](const QString&) {
        return std::make_unique<StringTextSource>("abc def", 5);   // fails after "abc d"
    };
    window->practiceFileName = path;
    window->rbtDatei->setChecked(true);
    window->spnGruppenZahl->setValue(3600);
    begin();
    pressStart();
    const KeyedText k = DecodeKeyedText(edges(), 100, window->engine().tables);
    EXPECT_EQ(k.text, "> ABC D +");   // ended as a normal end: the closing space and AR
    EXPECT_EQ(window->runState, RunState::Idle);
    EXPECT_TRUE(window->btnStart->isEnabled());
    EXPECT_TRUE(window->lblRunNotice->isVisible());
    EXPECT_EQ(window->lblRunNotice->text(), window->LoadText(950));

    // The next Start clears the notice.
    window->openPracticeFile = nullptr;
    pressStart();
    EXPECT_FALSE(window->lblRunNotice->isVisible());
    EXPECT_EQ(window->checkLog.text().substr(window->checkLog.text().size() - 7), "abc def");
}

TEST_F(WindowPracticeRunTest, TheContinuousSpeedVariationRisesAndFallsAcrossTheRun)
{
    // spnBpm 100, target 200, interval 60 s: a triangle 100 - 200 - 100 over
    // two minutes, taken at the word spaces. Groups of e keyed at that speed
    // show it in their dots (6000 / BpM ms).
    window->spnBpm->setValue(100);
    window->spnDeltaBpm->setValue(200);
    window->spnDeltaSek->setValue(60);
    window->ckbDeltaTempo->setCheckState(Qt::Checked);
    window->spnGruppenZahl->setValue(125);
    std::vector<std::pair<int, int>> shown;   // (seconds into the run, lblBpmSoll)
    begin();
    for (int s : {30, 60, 90, 120})
        timers.callAt(start_ + 1850 + s * 1000 + 1500, [this, &shown, s] {
            shown.emplace_back(s, window->lblBpmSoll->text().toInt());
        });
    pressStart();
    const std::vector<std::pair<int, int>> expected{{30, 150}, {60, 200}, {90, 150}, {120, 100}};
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_NEAR(shown[i].second, expected[i].second, 4) << "at " << shown[i].first << " s";

    // The dots keyed around those times.
    const std::vector<SpeakerEdge> e = edges();
    for (auto [s, bpm] : expected) {
        const TimeMs at = 1850 + s * 1000 + 1500;
        for (size_t i = 0; i + 1 < e.size(); i += 2) {
            if (e[i].timeMs >= at) {
                EXPECT_NEAR(double(e[i + 1].timeMs - e[i].timeMs), 6000.0 / bpm, 2.0) << "at " << s << " s";
                break;
            }
        }
    }
}

TEST_F(WindowPracticeRunTest, AnExitThatIsNotConfirmedLeavesTheRunPausedForContinue)
{
    window->ckbSaveOnExit->setChecked(false);
    begin();
    bool closed = true;
    timers.callAt(start_ + 2300, [&] {
        // The close first waits for the dot being keyed, then asks; No is
        // clicked once the question is up.
        auto* answer = new QTimer(window.get());
        answer->setInterval(0);
        QObject::connect(answer, &QTimer::timeout, [this, answer] {
            if (window->frmDlg()->isVisible()) {
                answer->stop();
                window->frmDlg()->btnCancel->click();
            }
        });
        answer->start();
        closed = window->close();
        EXPECT_EQ(window->runState, RunState::Paused);
        EXPECT_EQ(window->btnStart->text(), window->LoadText(102));
    });
    pressAt(12450, window->btnStart);   // Continue
    pressStart();
    EXPECT_FALSE(closed);
    // As after Pause: the e loaded at 2450 follows one character gap after
    // Continue, and the paused time is not counted.
    EXPECT_EQ(edges(), join({kKa, dots({2250, 12650, 13050, 13450, 13850}), arAt(14650)}));
    EXPECT_EQ(window->lblZeit->text(), "2");
}

TEST_F(WindowPracticeRunTest, TheReadAlongBoxStepsThroughItsThreeModesInBothLanguages)
{
    window->ckbMitlesen->setCheckState(Qt::Unchecked);
    EXPECT_EQ(window->pnlOutput->text(), QString::fromStdString(ReadAlongDisabledText(window->texts.englishUi)));
    QTest::mouseClick(window->ckbMitlesen, Qt::LeftButton);   // unchecked -> grayed: after each word
    EXPECT_EQ(window->ckbMitlesen->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(window->pnlOutput->text().isEmpty());
    pressStart();
    EXPECT_EQ(window->pnlOutput->text(), "eeeee");   // shown at the group's space, without it
    QTest::mouseClick(window->ckbMitlesen, Qt::LeftButton);   // -> checked: each character
    EXPECT_EQ(window->pnlOutput->text(), "eeeee ");
    QTest::mouseClick(window->ckbMitlesen, Qt::LeftButton);   // -> unchecked
    window->rbtDeutsch->setChecked(true);
    EXPECT_EQ(window->pnlOutput->text(), " -- GESPERRT -- ");
    window->rbtEnglisch->setChecked(true);
    EXPECT_EQ(window->pnlOutput->text(), " -- DISABLED -- ");

    // The lesson label follows the language too.
    window->spnLekt->setValue(20);
    EXPECT_EQ(window->Label16->text(), "All+");
    window->rbtDeutsch->setChecked(true);
    EXPECT_EQ(window->Label16->text(), "Alle+");
}

TEST_F(WindowPracticeRunTest, ACommittedFieldMarksTheSetEditedAndJoinsItsListOnce)
{
    clickTab(3);   // entering the page records the fields' texts
    EXPECT_FALSE(window->lblE->isVisible());
    const int items = window->cmbZi->count();
    window->cmbZi->setEditText(QStringLiteral("13579"));
    window->CommitPoolField(window->cmbZi);
    window->CommitPoolField(window->cmbZi);
    EXPECT_EQ(window->cmbZi->count(), items + 1);
    EXPECT_EQ(window->cmbZi->findText(QStringLiteral("13579")), items);
    clickTab(0);
    EXPECT_TRUE(window->lblE->isVisible());
    EXPECT_TRUE(window->wordListStale);
    EXPECT_EQ(window->pools.pool2, "13579.,?/=");   // rebuilt on leaving the page

    clickTab(3);
    QTest::mouseClick(window->btnVorgabe, Qt::LeftButton);
    EXPECT_EQ(window->cmbZi->currentText(), "0123456789");
    clickTab(0);
    EXPECT_EQ(window->pools.pool2, "0123456789.,?/=");

    // All ten boxes cleared: the default pools.
    for (QCheckBox* b : {window->ckbBu1, window->ckbUml1, window->ckbZi1, window->ckbSatzZ1, window->ckbSonder1,
                         window->ckbBu2, window->ckbUml2, window->ckbZi2, window->ckbSatzZ2, window->ckbSonder2})
        b->setChecked(false);
    EXPECT_EQ(window->pools.pool1, "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(window->pools.pool2, "1234567890.,?/=");
}

TEST_F(WindowPracticeRunTest, EveryErrorSignRepeatsTheLastWordAndTheGroupUpToTheWrongCharacter)
{
    window->cmbBu->setEditText(QStringLiteral("abcdefghij~"));
    window->spnBpm->setValue(600);
    window->spnGruppenZahl->setValue(120);
    window->nextRunSeed = 7;
    pressStart();
    std::vector<std::string> words;
    {
        std::istringstream in(window->checkLog.text());
        for (std::string w; in >> w;)
            words.push_back(w);
    }
    int repeats = 0;
    for (size_t k = 1; k + 2 < words.size(); ++k) {
        const size_t q = words[k].find('~');
        if (q == std::string::npos)
            continue;
        SCOPED_TRACE(words[k - 1] + " " + words[k] + " " + words[k + 1] + " " + words[k + 2]);
        ++repeats;
        ASSERT_GE(q, 1u) << "the error sign never opens a group";
        EXPECT_EQ(q + 1, words[k].size()) << "the group breaks off at the error sign";
        EXPECT_EQ(words[k + 1], words[k - 1]) << "the last word again";
        // The group again up to the wrong character, then drawn anew.
        EXPECT_EQ(words[k + 2].substr(0, q - 1), words[k].substr(0, q - 1));
        if (words[k + 2].find('~') == std::string::npos) {
            EXPECT_EQ(words[k + 2].size(), 5u);
        }
    }
    EXPECT_GT(repeats, 20);
}

TEST_F(WindowPracticeRunTest, TheWindowAndTheCommandLineKeyTheSameRunForTheSameSeed)
{
    window->cmbBu->setEditText(QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    window->rbtGetrennt->setChecked(true);
    window->spnAnteil->setValue(40);
    window->spnBpm->setValue(300);
    window->spnGruppenZahl->setValue(30);
    window->nextRunSeed = 4242;
    pressStart();

    VirtualTimerService t{0};
    RecordingBus b{&t};
    HeadlessPractice cli{t, b};
    cli.speedBpm = 300;
    cli.durationSec = 30;
    cli.share = 40;
    cli.setButtons = {false, false, true, false};
    ASSERT_EQ(cli.run(PracticeMode::CharacterGroups, uint64_t(4242)), RunEnd::Completed);
    EXPECT_EQ(window->checkLog.text(), cli.log.text());
}

TEST_F(WindowPracticeRunTest, DoubleClicksSetThePresets)
{
    // The variation target steps through 30, 60, 120, 180, 240 by its value.
    const std::pair<int, int> targets[] = {{10, 30},   {29, 30},   {30, 60},   {31, 30},  {45, 60},
                                           {60, 120},  {61, 60},   {91, 120},  {120, 180}, {121, 120},
                                           {150, 180}, {180, 240}, {181, 180}, {210, 240}, {240, 30},
                                           {600, 240}};
    for (auto [from, to] : targets) {
        window->spnDeltaBpm->setValue(from);
        window->spnDeltaBpmDblClick();
        EXPECT_EQ(window->spnDeltaBpm->Value(), to) << from;
        EXPECT_EQ(window->spnDeltaWpM->Value(), to / 5) << from;
    }
    window->spnDeltaSek->setValue(300);
    window->spnDeltaSekDblClick();
    EXPECT_EQ(window->spnDeltaSek->Value(), 60);
    window->spnGruppenZahl->setValue(600);
    window->spnGruppenZahlDblClick();
    EXPECT_EQ(window->spnGruppenZahl->Value(), 60);
    window->spnAnteil->setValue(70);
    window->spnAnteilDblClick();
    EXPECT_EQ(window->spnAnteil->Value(), 20);
}

TEST_F(WindowPracticeRunTest, ADoubleClickOnTheSelectedLevelSetsItsCharactersUpAnew)
{
    const std::string tNew = "elvasq" + std::string(21, 't');
    const struct {
        QRadioButton* radio;
        int lesson;
        std::string letters;
    } cases[] = {
        {window->rbtLektBis, 1, "elv"},
        {window->rbtLektNeu, 3, tNew},
        {window->rbtAlle, 1, "abcdefghijklmnopqrstuvwxyz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radio->objectName().toStdString());
        window->spnLekt->setValue(c.lesson);
        c.radio->setChecked(true);
        window->cmbBu->setEditText(QStringLiteral("xyz"));
        window->CommitPoolField(window->cmbBu);
        ASSERT_FALSE(window->lblE->isHidden());
        QTest::mouseDClick(c.radio, Qt::LeftButton, Qt::NoModifier, QPoint(6, c.radio->height() / 2));
        EXPECT_TRUE(c.radio->isChecked());
        EXPECT_EQ(window->cmbBu->currentText().toStdString(), c.letters);
        EXPECT_TRUE(window->lblE->isHidden());
    }
}

TEST_F(WindowPracticeRunTest, AnExitWithSavingDuringARunSaysGoodbyeSavesAndEndsTheRun)
{
    QTemporaryDir dir;
    window->settingsPath = dir.filePath("Quillbox.INI");
    window->ckbSaveOnExit->setChecked(true);
    window->spnGruppenZahl->setValue(60);
    begin();
    timers.callAt(start_ + 3000, [this] {
        QTimer::singleShot(0, [this] { window->frmDlg()->btnOK->click(); });
        window->close();
    });
    pressStart();
    EXPECT_TRUE(window->engine().state.quitRequested);
    EXPECT_TRUE(QFile::exists(window->settingsPath));
    // KA, the two e keyed before the exit, then the farewell at 120 BpM
    // (a unit of 50 ms), and nothing of the run after it.
    const std::vector<SpeakerEdge> e = edges();
    ASSERT_GT(e.size(), 14u);
    EXPECT_EQ(std::vector<SpeakerEdge>(e.begin(), e.begin() + 14), join({kKa, dots({2250, 2650})}));
    const KeyedText farewell =
        DecodeKeyedText(std::vector<SpeakerEdge>(e.begin() + 14, e.end()), 50, window->engine().tables);
    EXPECT_EQ(farewell.text, "73 GB");
}
