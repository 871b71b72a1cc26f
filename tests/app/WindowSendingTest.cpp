// Send mode through the real window: the key through the key-input hub at
// virtual times, the start and end buttons clicked, the sidetone on the bus,
// the decoded text and speed on the page, the keyed run and the check log.

#include "WindowTestSupport.h"
#include "support/KeyedText.h"
#include "support/SenderModel.h"

#include "app/KeyPicture.h"
#include "app/PanelWidgets.h"
#include "app/TfrmFist.h"
#include "controls/TSpinButtonFast.h"
#include "controls/TSpinSliderEdit.h"
#include "keying/KeyedRun.h"
#include "keying/Oscillogram.h"
#include "keying/SendMode.h"
#include "platform/keyinput/KeyInputHub.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>

using namespace Qt::StringLiterals;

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

TEST_F(SendingTest, TheTemplateOfGroupsIsShownWholeInsideItsBox)
{
    // Twenty groups make four lines in the template's font; all four are
    // seen, and the label stays inside the frame of its group box.
    window->rbtGruppen->setChecked(true);
    clickAt(timers.nowMs() + 10, window->btnEndGeben);
    runSendMode();
    QLabel* label = window->lblVorlage;
    const int lineHeight = QFontMetrics(label->font()).lineSpacing();
    const int needed = label->heightForWidth(label->width());
    EXPECT_GE(needed, 4 * lineHeight) << label->text().toStdString();
    EXPECT_LE(needed, label->height()) << label->text().toStdString();
    EXPECT_LE(label->geometry().bottom(), window->gpbVorlage->height() - 2);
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

TEST_F(SendingTest, RightClickingADotAndLeftClickingADashShowsTheirLengthsAndTheRatio)
{
    const TimeMs end = scheduleKeying(timers.nowMs() + 100, {100, -300, 300, -500});
    clickAt(end, window->btnEndGeben);
    runSendMode();
    window->spnZoomOszi->setValue(10);   // 11 ms a column
    // One element older: the dash at the right edge (27 columns), then the
    // gap (27), then the dot.
    emit window->spfOszi->upClicked();
    ASSERT_EQ(window->oscillogram().shownIndex, 3);
    const int W = Oscillogram::kWidth;
    for (auto [locale, ratio] : {std::pair{QLocale::English, "3.00"}, std::pair{QLocale::German, "3,00"}}) {
        QLocale::setDefault(QLocale(locale));
        window->lblEleWert1->setText(QStringLiteral("0"));
        window->lblEleWert2->setText(QStringLiteral("0"));
        QTest::mouseClick(window->pbxOszi, Qt::RightButton, {}, QPoint(W - 60, 7));
        EXPECT_EQ(window->lblEleWert1->text(), QStringLiteral("100"));
        QTest::mouseClick(window->pbxOszi, Qt::LeftButton, {}, QPoint(W - 5, 7));
        EXPECT_EQ(window->lblEleWert2->text(), QStringLiteral("300"));
        EXPECT_EQ(window->lblGebeRatioWert->text(), QString::fromLatin1(ratio));
    }
    QLocale::setDefault(QLocale::c());
    // Left of every element: "0" for that element, the ratio unchanged.
    QTest::mouseClick(window->pbxOszi, Qt::LeftButton, {}, QPoint(3, 7));
    EXPECT_EQ(window->lblEleWert2->text(), QStringLiteral("0"));
    EXPECT_EQ(window->lblGebeRatioWert->text(), QStringLiteral("3,00"));
}

TEST_F(SendingTest, ZoomRedrawsTheShownElementAndAScaleBelowItsOffsetResetsIt)
{
    const TimeMs end = scheduleKeying(timers.nowMs() + 100, {60, -60, 60, -400});
    clickAt(end, window->btnEndGeben);
    runSendMode();
    emit window->spfOszi->upClicked();   // the last dot at the right edge
    ASSERT_EQ(window->oscillogram().shownIndex, 3);
    window->spnZoomOszi->setValue(20);    // 1 ms a column: the dot is 60 columns
    EXPECT_EQ(window->oscillogram().shownIndex, 3);
    int bright = 0;
    for (auto c : window->oscillogram().trace)
        bright += c == Oscillogram::Column::Bright;
    EXPECT_EQ(bright, 59 + 60);   // the newest shows one column less, its end outside

    window->spnZoomSkala->setValue(10);
    window->spnSkala->setValue(7);
    EXPECT_TRUE(window->oscillogram().scale[7]);
    window->spnZoomSkala->setValue(5);
    EXPECT_EQ(window->spnSkala->Value(), 0);
    EXPECT_EQ(window->spnSkala->MaxValue(), 5);
    EXPECT_TRUE(window->oscillogram().scale[0]);
    EXPECT_TRUE(window->oscillogram().scale[5]);
}

struct Tone {
    TimeMs onMs, offMs;
};

std::vector<Tone> Tones(const std::vector<SpeakerEdge>& edges)
{
    std::vector<Tone> tones;
    for (const SpeakerEdge& e : edges) {
        if (e.on)
            tones.push_back({e.timeMs, -1});
        else if (!tones.empty())
            tones.back().offMs = e.timeMs;
    }
    return tones;
}

TEST_F(SendingTest, TheFistIsShownOnDemandInAPauseAndAfterSendModeInTheWindowsLanguage)
{
    // Tight character gaps of 2 dots: the advice says so first.
    SenderModel tight;
    tight.characterGapUnits = 2;
    const std::vector<int32_t> keying = KeyText(window->engine().tables, "PARIS PARIS PARIS", tight);
    const TimeMs t0 = timers.nowMs() + 100;
    const TimeMs end = scheduleKeying(t0, keying);
    int dotsSoFar = -1;
    timers.callAt(t0 + 2000, [&] {
        QTest::mouseClick(window->btnFistGeben, Qt::LeftButton);
        dotsSoFar = window->fistView()->isVisible() ? 0 : -1;
        if (dotsSoFar == 0)
            dotsSoFar = window->fistView()->lblFigures->text().isEmpty() ? -1 : 1;
    });
    clickAt(end + 1000, window->btnEndGeben);
    runSendMode();
    EXPECT_EQ(dotsSoFar, 1);   // shown while send mode was on
    TfrmFist* fist = window->fistView();
    EXPECT_TRUE(fist->isVisible());
    EXPECT_EQ(fist->windowTitle(), window->LoadText(4351));
    EXPECT_TRUE(fist->adviceText().startsWith(u"Ihre Zeichenpausen sind im Mittel 2"_s)) << fist->adviceText().toStdString();
    EXPECT_TRUE(window->btnStartGeben->isEnabled());
    window->rbtEnglisch->setChecked(true);
    EXPECT_EQ(fist->windowTitle(), u"Your fist"_s);
    EXPECT_TRUE(fist->adviceText().startsWith(u"Your character gaps average 2"_s)) << fist->adviceText().toStdString();
    EXPECT_TRUE(fist->adviceText().contains(u"aim for 3."_s));
}

TEST_F(SendingTest, TheIdealKeysTheDecodedTextAtTheSpeedMeasured)
{
    // Keyed at 20 WpM with tight spacing and a pattern that has no code;
    // the machine keys the decoded text at 20 WpM with standard timing.
    SenderModel sloppy;
    sloppy.characterGapUnits = 2.4;
    sloppy.wordGapUnits = 5;
    std::vector<int32_t> keying = KeyText(window->engine().tables, "PARIS PARIS", sloppy);
    keying.back() = -420;
    for (int32_t d : {60, -60, 60, -60, 60, -60, 60, -60, 60, -60, 60, -60, 60, -60, 60, -60, 60})   // nine dots
        keying.push_back(d);
    const TimeMs end = scheduleKeying(timers.nowMs() + 100, keying);
    clickAt(end + 1000, window->btnEndGeben);
    runSendMode();
    ASSERT_TRUE(window->btnIdealGeben->isEnabled());
    const int16_t speedBefore = window->engine().state.speedBpm;
    bool stopCaption = false;
    timers.callAt(timers.nowMs() + 200, [&] { stopCaption = window->btnIdealGeben->text() == window->LoadText(4391); });
    const size_t from = bus.writes.size();
    QTest::mouseClick(window->btnIdealGeben, Qt::LeftButton);   // returns when it has been keyed
    const KeyedText heard = DecodeKeyedText(bus.speakerEdges(from), 60, window->engine().tables);
    EXPECT_EQ(heard.text, "PARIS PARIS");
    for (size_t i = 1; i < heard.gapBeforeMs.size(); ++i)
        EXPECT_TRUE(heard.gapBeforeMs[i] == 180 || heard.gapBeforeMs[i] == 420) << heard.gapBeforeMs[i];
    EXPECT_TRUE(stopCaption);
    EXPECT_EQ(window->btnIdealGeben->text(), window->LoadText(4390));
    EXPECT_EQ(window->engine().state.speedBpm, speedBefore);
    EXPECT_TRUE(window->btnStartGeben->isEnabled());
}

TEST_F(SendingTest, TheCheckPageMarksACharacterThatCouldNotBeReadWithThePatternKeyed)
{
    // "PARIS", then nine dots (no character has them), then "E".
    std::vector<int32_t> keying = KeyText(window->engine().tables, "PARIS", SenderModel{});
    keying.back() = -180;
    for (int i = 0; i < 9; ++i)
        keying.insert(keying.end(), {60, -60});
    keying.back() = -180;
    keying.insert(keying.end(), {60, -1000});
    const TimeMs end = scheduleKeying(timers.nowMs() + 100, keying);
    clickAt(end + 1000, window->btnEndGeben);
    runSendMode();
    clickTab(1);

    // The field holds the log's text, the sign alone, as print and save take it.
    const QString shown = window->memKontrolle->toPlainText();
    const qsizetype sign = shown.indexOf(u"PARIS\u00BFE"_s);
    ASSERT_GE(sign, 0) << shown.toStdString();
    auto formatOf = [&](qsizetype position) {
        QTextCursor cursor(window->memKontrolle->document());
        cursor.setPosition(int(position) + 1);   // the format of the character before
        return cursor.charFormat();
    };
    const QTextCharFormat marked = formatOf(sign + 5);
    EXPECT_EQ(marked.foreground().color(), QColor(0xC0, 0, 0));
    EXPECT_EQ(marked.underlineStyle(), QTextCharFormat::WaveUnderline);
    EXPECT_EQ(formatOf(sign + 4).underlineStyle(), QTextCharFormat::NoUnderline);   // the S
    EXPECT_EQ(formatOf(sign + 6).underlineStyle(), QTextCharFormat::NoUnderline);   // the E

    // Its hint, in the window's language, names what was keyed; the S beside
    // it has the field's own hint.
    QWidget* viewport = window->memKontrolle->viewport();
    auto tipOver = [&](qsizetype position) {
        QTextCursor cursor(window->memKontrolle->document());
        cursor.setPosition(int(position));
        const QPoint at = window->memKontrolle->cursorRect(cursor).center() + QPoint(3, 0);
        QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipOver(sign + 5), u"Gegeben: ......... (kein Zeichen)"_s);
    EXPECT_EQ(tipOver(sign + 4), window->LoadText(22040));
    window->rbtEnglisch->setChecked(true);
    EXPECT_EQ(tipOver(sign + 5), u"Keyed: ......... (no such character)"_s);
    QToolTip::hideText();
}

TEST_F(SendingTest, ALogFullOfUnreadableSignsIsMarkedInPlaceAndInOneChange)
{
    // Many runs of send mode that the decoder could read little of: 500
    // signs over 100 lines. Each sign is marked and nothing else is; the
    // field takes all marks as one change, not as one change (and a layout
    // of the whole text) a mark, which kept a full log from showing for
    // minutes.
    constexpr int kLines = 100, kSignsALine = 5;
    for (int line = 0; line < kLines; ++line) {
        window->checkLog.append("AB ");
        for (int i = 0; i < kSignsALine; ++i) {
            window->checkLog.appendUnreadable(".........");
            window->checkLog.append(uint8_t(' '));
        }
        window->checkLog.append("\r\n");
    }
    QTextDocument* document = window->memKontrolle->document();
    int changes = 0;
    QObject::connect(document, &QTextDocument::contentsChange, document, [&changes] { ++changes; });
    window->ShowCheckLog();
    // The old text out, the log's text in, its marks: a few changes, not 500.
    EXPECT_LT(changes, 10);

    const QString shown = window->memKontrolle->toPlainText();
    QTextCursor cursor(document);
    int marked = 0;
    QStringList wrong;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        cursor.setPosition(int(i) + 1);   // the format of character i
        const bool wavy = cursor.charFormat().underlineStyle() == QTextCharFormat::WaveUnderline;
        marked += wavy;
        if (wavy != (shown[i] == QChar(0xBF)) && wrong.size() < 5)
            wrong << QString::number(i);
    }
    EXPECT_EQ(marked, kLines * kSignsALine);
    EXPECT_TRUE(wrong.isEmpty()) << "wrongly marked at " << wrong.join(u' ').toStdString();
}

TEST_F(SendingTest, PlaybackSoundsTheNMarksWithTheirGaps)
{
    const TimeMs end = scheduleKeying(timers.nowMs() + 100, {60, -60, 180, -70, 60, -500});
    clickAt(end, window->btnEndGeben);
    runSendMode();
    ASSERT_EQ(window->keyedRun().size(), 8u);
    bool stopCaptionShown = false, scopeOffWhilePlaying = true;
    timers.callAt(timers.nowMs() + 30, [&] {
        stopCaptionShown = window->btnPlaybackGeben->text() == window->LoadText(4321);
        scopeOffWhilePlaying = !window->ckbOszi->isChecked();
    });
    const size_t from = bus.writes.size();
    const TimeMs start = timers.nowMs();
    QTest::mouseClick(window->btnPlaybackGeben, Qt::LeftButton);

    const std::vector<Tone> tones = Tones(bus.speakerEdges(from));
    ASSERT_EQ(tones.size(), 3u);
    EXPECT_EQ(tones[0].onMs, start);
    EXPECT_EQ(tones[0].offMs - tones[0].onMs, 60);
    EXPECT_EQ(tones[1].onMs - tones[0].offMs, 60);
    EXPECT_EQ(tones[1].offMs - tones[1].onMs, 180);
    EXPECT_EQ(tones[2].onMs - tones[1].offMs, 70);
    EXPECT_EQ(tones[2].offMs - tones[2].onMs, 60);
    // The last gap is waited too.
    EXPECT_EQ(timers.nowMs() - tones[2].offMs, window->keyedRun()[6]);
    EXPECT_TRUE(stopCaptionShown);
    EXPECT_TRUE(scopeOffWhilePlaying);
    EXPECT_EQ(window->btnPlaybackGeben->text(), window->LoadText(4320));
    EXPECT_TRUE(window->ckbOszi->isChecked());
    EXPECT_TRUE(window->btnStartGeben->isEnabled());
    EXPECT_FALSE(window->engine().ftmTimer2.Enabled());
}

TEST_F(SendingTest, StoppingPlaybackInTheMiddleOfAToneSilencesItAtOnce)
{
    const TimeMs end = scheduleKeying(timers.nowMs() + 100, {60, -60, 180, -70, 60, -500});
    clickAt(end, window->btnEndGeben);
    runSendMode();
    window->ckbOszi->setChecked(false);   // stays off afterwards
    const TimeMs start = timers.nowMs();
    clickAt(start + 150, window->btnPlaybackGeben);   // inside the 180 ms mark
    const size_t from = bus.writes.size();
    QTest::mouseClick(window->btnPlaybackGeben, Qt::LeftButton);

    const std::vector<Tone> tones = Tones(bus.speakerEdges(from));
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_EQ(tones[1].onMs, start + 120);
    EXPECT_EQ(tones[1].offMs, start + 150);
    EXPECT_EQ(timers.nowMs(), start + 150);
    EXPECT_EQ(window->btnPlaybackGeben->text(), window->LoadText(4320));
    EXPECT_FALSE(window->ckbOszi->isChecked());
    EXPECT_FALSE(window->engine().ftmTimer2.Enabled());
}

TEST_F(SendingTest, PlaybackDoesNothingWithoutAKeyDown)
{
    clickAt(timers.nowMs() + 50, window->btnEndGeben);
    runSendMode();
    const size_t from = bus.writes.size();
    QTest::mouseClick(window->btnPlaybackGeben, Qt::LeftButton);
    EXPECT_TRUE(bus.speakerEdges(from).empty());
    EXPECT_EQ(window->btnPlaybackGeben->text(), window->LoadText(4320));
}

TEST_F(SendingTest, SendModeAndPlaybackWaitWhileAPracticeRunIsRunningOrPaused)
{
    const TimeMs end = scheduleKeying(timers.nowMs() + 100, {100, -300, 100, -1000});
    clickAt(end, window->btnEndGeben);
    runSendMode();
    const std::vector<int32_t> keyed = window->keyedRun().entries();

    // A run of five seconds of e, started from this page.
    oneSecondOfE(*window);
    window->spnGruppenZahl->setValue(5);
    struct Seen {
        RunState state = RunState::Idle;
        QString start;
        bool sendModeOn = false;
    };
    auto seen = [this] {
        return Seen{window->runState, window->btnStart->text(), window->sendMode().active()};
    };
    Seen afterPlaybackRunning, afterPlaybackPaused, afterSendModePaused;
    const TimeMs t = timers.nowMs();
    timers.callAt(t + 1000, [&] {
        QTest::mouseClick(window->btnPlaybackGeben, Qt::LeftButton);
        afterPlaybackRunning = seen();
    });
    clickAt(t + 2000, window->btnStart);   // Pause
    timers.callAt(t + 2500, [&] {
        QTest::mouseClick(window->btnPlaybackGeben, Qt::LeftButton);
        afterPlaybackPaused = seen();
        QTest::mouseClick(window->btnStartGeben, Qt::LeftButton);
        afterSendModePaused = seen();
    });
    clickAt(t + 3000, window->btnEndGeben);   // ends a send mode that should not have begun
    clickAt(t + 3500, window->btnStart);       // Continue
    QTest::mouseClick(window->btnStart, Qt::LeftButton);   // returns when the run has ended

    EXPECT_EQ(afterPlaybackRunning.state, RunState::Running);
    EXPECT_EQ(afterPlaybackRunning.start, window->LoadText(101));
    for (const Seen& paused : {afterPlaybackPaused, afterSendModePaused}) {
        EXPECT_EQ(paused.state, RunState::Paused);
        EXPECT_EQ(paused.start, window->LoadText(102));
        EXPECT_FALSE(paused.sendModeOn);
    }
    // The run went on to its end; the keyed run is the one of before.
    EXPECT_EQ(window->runState, RunState::Idle);
    EXPECT_EQ(window->btnStart->text(), window->LoadText(100));
    const std::string log = window->checkLog.text();
    EXPECT_EQ(log.substr(log.size() - 6), "eeeee ") << log;
    EXPECT_EQ(window->keyedRun().entries(), keyed);
    EXPECT_TRUE(window->btnStartGeben->isEnabled());
    EXPECT_TRUE(window->btnPlaybackGeben->isEnabled());
}

} // namespace
