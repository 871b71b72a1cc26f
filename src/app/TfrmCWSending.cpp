// The page "Geben": send mode, the decoded text and speed, the oscillogram
// with its scale, stepping, zoom and measurement, and the playback of the
// keyed run. The handlers read the controls and call the keying classes.

#include "app/TfrmCW.h"

#include "app/PanelWidgets.h"
#include "app/TfrmFist.h"
#include "controls/TSpinButtonFast.h"
#include "controls/TSpinSliderEdit.h"
#include "keying/KeyedRunPlayer.h"
#include "keying/Oscillogram.h"
#include "keying/OscillogramImage.h"
#include "keying/SendMode.h"
#include "keying/SendingTemplate.h"
#include "platform/Cp1252.h"
#include "practice/RunRandom.h"
#include "practice/RunRecorder.h"
#include "platform/keyinput/KeyInputHub.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include <algorithm>
#include <cmath>

// What the page keeps besides its controls: send mode with its keyed run,
// the oscillogram, the player, and the pictures of the two paint boxes.
class SendingPage final : public QObject, public DecoderDisplay {
public:
    explicit SendingPage(TfrmCW& w) : window(w), send(w.engine())
    {
        send.decoder.setDisplay(this);
        send.onLiveStep = [this] {
            oscillogram.scopeOn = window.ckbOszi->isChecked();
            const SamplingLoop& loop = send.loop;
            oscillogram.liveStep(loop.sinceEventTicks, loop.idleTicks, send.decoder.dashThreshold, loop.keyDown());
        };
        send.onTicks = [this](int32_t ticks) { player.countTicks(ticks); };
        send.onRecordingFull = [this] {
            window.lblGebeWarnung->setText(window.LoadText(4340));
            window.announceError(window.lblGebeWarnung->text());
        };
        // While keying, what the ticks of one event drew is shown once.
        oscillogram.onShow = [this] {
            if (send.active())
                showPending = true;
            else
                showOscillogram();
        };
        send.onEventHandled = [this] {
            if (showPending)
                showOscillogram();
        };
        send.liveTraceOn = [this] { return window.ckbOszi->isChecked(); };
        // The picture covers the whole box: nothing behind it needs painting.
        window.pbxOszi->setAttribute(Qt::WA_OpaquePaintEvent);
        window.pbxGebeText->setAttribute(Qt::WA_OpaquePaintEvent);
        window.pbxOszi->installEventFilter(this);
        window.pbxGebeText->installEventFilter(this);
    }

    // ---- the decoder's displays ----
    void showCharacter(uint8_t code) override
    {
        window.pnlGebeZeichen->setText(cp1252::decode(std::string_view(reinterpret_cast<const char*>(&code), 1)));
        window.announceDecodedCharacter(code);
    }
    void drawDecodedLine(const std::string& line) override { drawStripText(3, 3, cp1252::decode(std::string_view(line))); }
    void showSpeed(int32_t speed) override { window.lblGebeBpmWert->setText(QString::number(speed)); }
    void logDecoded(uint8_t code) override
    {
        window.checkLog.append(code);
        decodedRun += char(code);
    }
    void logUnreadable(const std::string& keyedPattern) override
    {
        window.checkLog.appendUnreadable(keyedPattern);
        decodedRun += char(kUnreadableCode);
    }

    /// The strip's picture at the paint box's size and pixel ratio.
    QImage& stripCanvas()
    {
        const qreal dpr = window.pbxGebeText->devicePixelRatioF();
        const QSize size = window.pbxGebeText->size() * dpr;
        if (strip.size() != size) {
            strip = QImage(size, QImage::Format_RGB32);
            strip.setDevicePixelRatio(dpr);
            strip.fill(window.pbxGebeText->palette().color(QPalette::Window));
        }
        return strip;
    }

    /// Text drawn with an opaque background, so that it covers what was there.
    void drawStripText(int x, int y, const QString& text)
    {
        QImage& canvas = stripCanvas();
        {
            QPainter p(&canvas);
            const QFont font = window.pbxGebeText->font();
            p.setFont(font);
            p.setBackgroundMode(Qt::OpaqueMode);
            p.setBackground(window.pbxGebeText->palette().color(QPalette::Window));
            p.setPen(window.pbxGebeText->palette().color(QPalette::WindowText));
            p.drawText(QPoint(x, y + QFontMetrics(font).ascent()), text);
        }
        window.pbxGebeText->update();
    }

    void showOscillogram()
    {
        showPending = false;
        RenderOscillogramInto(oscillogramImage, oscillogram, window.pbxOszi->devicePixelRatioF());
        window.pbxOszi->update();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && (watched == window.pbxOszi || watched == window.pbxGebeText)) {
            QWidget* box = static_cast<QWidget*>(watched);
            QPainter p(box);
            if (watched == window.pbxOszi) {
                if (oscillogramImage.isNull() || oscillogramImage.devicePixelRatio() != box->devicePixelRatioF())
                    RenderOscillogramInto(oscillogramImage, oscillogram, box->devicePixelRatioF());
                p.drawImage(QPoint(0, 0), oscillogramImage);
            } else {
                p.drawImage(QPoint(0, 0), stripCanvas());
            }
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress && watched == window.pbxOszi) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            window.pbxOsziMouseDown(mouse->button(), int(std::floor(mouse->position().x())));
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

    TfrmCW& window;
    SendMode send;
    Oscillogram oscillogram;
    KeyedRunPlayer player;
    QImage strip;
    QImage oscillogramImage;
    bool showPending = false;
    /// Everything decoded in the last period of send mode.
    std::string decodedRun;
    /// The decoded text is being keyed by the machine.
    bool idealPlaying = false;
};

void TfrmCW::SendingPageDeleter::operator()(SendingPage* page) const
{
    delete page;
}

SendMode& TfrmCW::sendMode() { return sendingPage_->send; }
const KeyedRun& TfrmCW::keyedRun() const { return sendingPage_->send.keyedRun; }
Oscillogram& TfrmCW::oscillogram() { return sendingPage_->oscillogram; }

void TfrmCW::createSendingPage()
{
    sendingPage_.reset(new SendingPage(*this));
    connect(btnStartGeben, &QPushButton::clicked, this, &TfrmCW::btnStartGebenClick);
    connect(btnEndGeben, &QPushButton::clicked, this, &TfrmCW::btnEndGebenClick);
    connect(btnPlaybackGeben, &QPushButton::clicked, this, &TfrmCW::btnPlaybackGebenClick);
    connect(btnFistGeben, &QPushButton::clicked, this, &TfrmCW::btnFistGebenClick);
    connect(btnIdealGeben, &QPushButton::clicked, this, &TfrmCW::btnIdealGebenClick);
    connect(spnSkala, &TSpinSliderEdit::changed, this, &TfrmCW::spnSkalaChange);
    connect(spnZoomSkala, &TSpinSliderEdit::changed, this, &TfrmCW::spnZoomSkalaChange);
    connect(spnZoomOszi, &TSpinSliderEdit::changed, this, &TfrmCW::spnZoomOsziChange);
    connect(ckbSkala, &QCheckBox::toggled, this, &TfrmCW::ckbSkalaClick);
    connect(spfOszi, &TSpinButtonFast::upClicked, this, &TfrmCW::spfOsziUpClick);
    connect(spfOszi, &TSpinButtonFast::downClicked, this, &TfrmCW::spfOsziDownClick);
    connect(&keyInputHub(), &KeyInputHub::keyEdge, this, &TfrmCW::sendModeKeyEdge);
    Oscillogram& o = sendingPage_->oscillogram;
    o.zoom = spnZoomOszi->Value();
    o.scopeOn = ckbOszi->isChecked();
    o.clear();
}

void TfrmCW::sendModeKeyEdge(bool down, TimeMs atMs)
{
    sendingPage_->send.keyEdge(down, atMs);
}

// ---- send mode -------------------------------------------------------------------

bool TfrmCW::noRunOrListening() const
{
    // Send mode and playback lock and unlock the window as a run does: begun
    // while a run is running or paused, their end would leave that run
    // without its end (and a playback would sound into its keying). They
    // wait for the run, as the listen buttons do.
    return runState == RunState::Idle && !listenPlaying;
}

void TfrmCW::btnStartGebenClick()
{
    SendingPage& page = *sendingPage_;
    SendMode& send = page.send;
    if (send.active() || page.player.playing() || !noRunOrListening())
        return;

    page.oscillogram.scaleOn = ckbSkala->isChecked();
    page.oscillogram.clear();
    page.drawStripText(0, 0, QString(61, u' '));
    page.drawStripText(0, 10, QString(61, u' '));
    LockRunControls();
    for (QWidget* w : std::initializer_list<QWidget*>{btnPlaybackGeben, btnIdealGeben, btnStart, btnExit, btnFertig, spfOszi})
        w->setEnabled(false);
    page.decodedRun.clear();
    pnlGebeWerte->hide();
    btnEndGeben->setEnabled(true);
    btnEndGeben->setFocus(Qt::OtherFocusReason);
    ShowKeyInputState();   // the note again in place of a full recording's notice
    pnlBedienContainer->setEnabled(false);
    btnStartGeben->setEnabled(false);
    tabTabSet->setEnabled(false);
    engine_.state.betweenChars = false;

    engine_.state.toneHz = int16_t(spnTon->Value());
    engine_.tone.PrepareToneOutput(toneSettings());
    if (immediateSoundWrites)
        immediateSoundWrites(true);   // the sidetone follows the key at once

    RunRandom random(uint64_t(timers_.timeOfDay() * kMsPerDay));
    lblVorlage->clear();
    if (pools.pool1.empty() && pools.pool2.empty())
        BuildCharacterPools();   // not built yet since the program started
    setSelection.share = spnAnteil->Value();
    const std::string text = rbtPseudorufzeichen->isChecked() ? BuildCallsignTemplate(random)
                                                              : BuildGroupTemplate(pools, setSelection, random);
    lblVorlage->setText(cp1252::decode(std::string_view(text)));
    announceSendModeStart();
    checkLog.append("\r\n");
    checkLog.append(std::string_view(text).substr(0, 255));
    checkLog.append("\r\n");

    KeyInputHub& hub = keyInputHub();
    send.begin(hub.keyDown(), wpmMode);
    timers_.processPending();
    send.loop.longGap = false;
    send.run([this] { timers_.processMessages(); }, [&hub] { return hub.keyDown(); });

    // The end of send mode.
    send.loop.lastPortByte = SamplingLoop::kKeyUpByte;
    send.loop.sendModeStopRequest = false;
    FinishRun();
    btnStart->setEnabled(true);
    btnExit->setEnabled(true);
    btnStartGeben->setEnabled(true);
    btnStartGeben->setFocus(Qt::OtherFocusReason);
    btnEndGeben->setEnabled(false);
    lblEleWert2->setText(QStringLiteral("0"));
    lblEleWert1->setText(QStringLiteral("0"));
    lblGebeRatioWert->setText(QStringLiteral("0"));
    pnlGebeWerte->show();
    spfOszi->setEnabled(true);
    send.enableTicks(false);
    pnlBedienContainer->setEnabled(true);
    tabTabSet->setEnabled(true);
    engine_.tone.ToneOff();
    if (immediateSoundWrites)
        immediateSoundWrites(false);
    engine_.state.betweenChars = true;
    announceSendModeEnd(size_t(std::count_if(page.decodedRun.begin(), page.decodedRun.end(), [](char c) { return c != ' '; })));
    // The fist of the run, beside the window and without taking the focus.
    if (send.keyedRun.size() > 2) {
        btnFistGebenClick();
        fistView()->setAttribute(Qt::WA_ShowWithoutActivating);
        fistView()->show();
    }
}

TfrmFist* TfrmCW::fistView()
{
    if (!fistView_) {
        fistView_ = new TfrmFist([this](uint16_t n) { return LoadText(n); }, this);
        fistView_->setWindowFlag(Qt::Window);
        // Beside the window, so that the page stays in view.
        fistView_->move(frameGeometry().topRight() + QPoint(8, 0));
    }
    return fistView_;
}

void TfrmCW::btnFistGebenClick()
{
    const SendMode& send = sendingPage_->send;
    const std::vector<int32_t> intervals = FistStatistics::IntervalsOfKeyedRun(send.keyedRun.entries(), !send.active());
    fistView()->showFist(FistStatistics::Measure(intervals, FistIdeal::FromTiming(engine_.timing)), wpmMode);
    if (!fistView_->isVisible())
        fistView_->show();
    fistView_->raise();
}

void TfrmCW::btnIdealGebenClick()
{
    SendingPage& page = *sendingPage_;
    if (page.idealPlaying) {
        engine_.sequencer.RequestStop();
        return;
    }
    if (page.send.active() || page.player.playing() || !noRunOrListening())
        return;
    // What was decoded, keyed by the machine at the speed measured with the
    // timing of the rhythm settings: the learner hears the ideal of his own
    // run. Characters decoded as "¿" have no code and are left out.
    std::string text;
    for (char c : page.decodedRun)
        if (c == ' ' || !engine_.tables.pattern(uint8_t(c)).view().empty())
            text += c;
    const FistStatistics fist = FistStatistics::Measure(FistStatistics::IntervalsOfKeyedRun(page.send.keyedRun.entries()));
    if (text.find_first_not_of(' ') == std::string::npos || fist.meanWpm() <= 0)
        return;
    SequencerState& st = engine_.state;
    const int16_t savedBpm = st.speedBpm;
    st.speedBpm = int16_t(std::clamp(std::lround(5 * fist.meanWpm()), 10L, 1000L));
    RecomputeTiming();
    engine_.state.toneHz = int16_t(spnTon->Value());
    engine_.tone.PrepareToneOutput(toneSettings());
    LockRunControls();
    for (QWidget* w : std::initializer_list<QWidget*>{btnStart, btnExit, btnFertig, btnStartGeben, btnPlaybackGeben})
        w->setEnabled(false);
    btnIdealGeben->setText(LoadText(4391));
    page.idealPlaying = true;
    engine_.sequencer.KeyText(text + "  ");   // the blanks let the last character end
    page.idealPlaying = false;
    engine_.tone.ToneOff();
    st.stopRequested = false;
    st.speedBpm = savedBpm;
    RecomputeTiming();
    btnIdealGeben->setText(LoadText(4390));
    FinishRun();
    for (QWidget* w : std::initializer_list<QWidget*>{btnStart, btnExit, btnFertig, btnStartGeben, btnPlaybackGeben})
        w->setEnabled(true);
}

void TfrmCW::retranslateFistView()
{
    if (fistView_)
        fistView_->retranslate();
}

bool TfrmCW::sendModeShowsNotice() const
{
    return sendingPage_ && sendingPage_->send.active() && sendingPage_->send.keyedRun.transitionsFull();
}

void TfrmCW::btnEndGebenClick()
{
    SendingPage& page = *sendingPage_;
    if (!page.send.active() || page.send.loop.sendModeStopRequest)
        return;
    // Ticks up to now belong to the interval in progress.
    page.send.loop.tick(timers_.nowMs());
    const size_t index = page.send.requestEnd();
    page.oscillogram.viewIndex = uint16_t(index);
    page.oscillogram.shownIndex = uint16_t(index);
    btnPlaybackGeben->setEnabled(true);
    describeOscillogram();
    btnIdealGeben->setEnabled(true);
}

// ---- oscillogram -------------------------------------------------------------------

void TfrmCW::spnSkalaChange()
{
    Oscillogram& o = sendingPage_->oscillogram;
    o.tickSpacing = spnZoomSkala->Value();
    o.tickOffset = spnSkala->Value();
    o.scaleOn = ckbSkala->isChecked();
    o.drawScale();
}

void TfrmCW::ckbSkalaClick()
{
    spnSkalaChange();
}

void TfrmCW::spnZoomSkalaChange()
{
    const int32_t z = spnZoomSkala->Value();
    if (spnSkala->Value() > z)
        spnSkala->setValue(0);
    spnSkala->setMaxValue(z);
    spnSkalaChange();
}

void TfrmCW::spnZoomOsziChange()
{
    Oscillogram& o = sendingPage_->oscillogram;
    o.zoom = spnZoomOszi->Value();
    // While send mode is on only the columns drawn from now on change.
    if (pnlBedienContainer->isEnabled())
        o.redrawForZoom(sendingPage_->send.keyedRun);
}

void TfrmCW::spfOsziUpClick()
{
    sendingPage_->oscillogram.stepOlder(sendingPage_->send.keyedRun);
}

void TfrmCW::spfOsziDownClick()
{
    sendingPage_->oscillogram.stepNewer(sendingPage_->send.keyedRun);
}

void TfrmCW::pbxOsziMouseDown(Qt::MouseButton button, int x)
{
    const Oscillogram& o = sendingPage_->oscillogram;
    const KeyedRun& run = sendingPage_->send.keyedRun;
    if (!spfOszi->isEnabled() || o.shownIndex < 1)
        return;
    const std::optional<size_t> element = o.elementAt(x, run);
    QLabel* target = button == Qt::LeftButton ? lblEleWert2 : lblEleWert1;
    target->setText(element ? QString::number(run[*element]) : QStringLiteral("0"));
    if (!element)
        return;
    if (lblEleWert1->text() == u"0" || lblEleWert2->text() == u"0")
        return;
    const double ratio = lblEleWert2->text().toDouble() / lblEleWert1->text().toDouble();
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    lblGebeRatioWert->setText(locale.toString(ratio, 'f', 2));
}

// ---- playback ------------------------------------------------------------------------

void TfrmCW::btnPlaybackGebenClick()
{
    const QString caption = btnPlaybackGeben->text();
    if (caption.startsWith(u'D') || caption.startsWith(u'P'))
        PlayKeyedRun();
    else
        sendingPage_->player.playbackStop = true;
}

void TfrmCW::PlayKeyedRun()
{
    SendingPage& page = *sendingPage_;
    if (btnEndGeben->isEnabled() || page.send.keyedRun.size() < 3 || page.player.playing() || !noRunOrListening())
        return;
    const bool scope = ckbOszi->isChecked();
    ckbOszi->setChecked(false);
    LockRunControls();
    for (QWidget* w : std::initializer_list<QWidget*>{btnStart, btnExit, btnFertig, btnStartGeben})
        w->setEnabled(false);
    btnPlaybackGeben->setText(LoadText(4321));
    // Every millisecond counts down, but the clock only wakes the wait when
    // a mark or a gap runs out (or the stop is clicked).
    SendMode& send = page.send;
    send.startPlaybackClock();
    ToneOutput& tone = engine_.tone;
    if (runRecorder)   // the played-back run can be saved as a WAV file
        runRecorder->begin(timers_.nowMs());
    page.player.play(send.keyedRun, {[&tone] { tone.ToneOn(); }, [&tone] { tone.ToneOff(); },
                                     [this] { timers_.processMessages(); },
                                     [&send](int32_t ms) { send.wakeAfter(ms); }});
    tone.ToneOff();
    if (runRecorder)
        runRecorder->end(timers_.nowMs());
    send.stopPlaybackClock();
    btnPlaybackGeben->setText(LoadText(4320));
    btnStartGeben->setEnabled(true);
    FinishRun();
    btnStart->setEnabled(true);
    btnExit->setEnabled(true);
    btnFertig->setEnabled(true);
    ckbOszi->setChecked(scope);
}
