// The frame of the main window: start-up, the way out with its farewell,
// help, About, hints and the language switch.

#include "app/HelpWindow.h"
#include "app/SaveErrorText.h"
#include "app/Settings.h"
#include "app/TfrmCW.h"
#include "app/TfrmCWSettings.h"
#include "app/PanelWidgets.h"
#include "app/TfrmDlg.h"
#include "controls/TSpinSliderEdit.h"
#include "platform/AtomicFile.h"
#include "platform/IniFile.h"
#include "practice/CopySession.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSvgRenderer>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QUrl>

#include <exception>

namespace {

// The window's side of the language switch.
class WindowLanguage : public LanguageHost {
public:
    explicit WindowLanguage(TfrmCW& w) : w_(w) {}

    void selectLanguageButton(bool english) override
    {
        QRadioButton* button = english ? w_.rbtEnglisch : w_.rbtDeutsch;
        if (!button->isChecked())
            button->setChecked(true);
    }
    bool englishButtonSelected() const override { return w_.rbtEnglisch->isChecked(); }
    void setHelpFile(const QString& helpFile) override { w_.helpWindow()->setHelpFile(QUrl(helpFile)); }
    void applyControlTexts(const TextCatalogue& texts) override
    {
        w_.applyTexts([&texts](uint16_t n) { return texts.LoadText(n); });
        w_.frmDlg()->FormCreate(texts.englishUi);
        w_.retranslateFistView();
    }
    void reloadSpeedUnitCaptions() override
    {
        const bool saved = w_.loadingSettings;
        w_.loadingSettings = true;
        w_.rbtWpmClick();
        w_.loadingSettings = saved;
    }
    void reloadReadAlongPanel() override { w_.ckbMitlesenClick(); }
    void reloadLessonCaptions() override
    {
        // Only the captions: the lesson is not applied anew.
        const bool saved = w_.loadingSettings;
        w_.loadingSettings = true;
        w_.spnLektChange();
        w_.loadingSettings = saved;
    }
    int runState() const override { return int(w_.runState); }
    QWidget* startButton() const override { return w_.btnStart; }
    void selectSpeedUnit(bool wordsPerMinute) override
    {
        QRadioButton* button = wordsPerMinute ? w_.rbtWpm : w_.rbtBpm;
        if (!button->isChecked())
            button->setChecked(true);
    }

private:
    TfrmCW& w_;
};

std::vector<std::string> processEnvironment()
{
    std::vector<std::string> entries;
    for (const QString& e : QProcessEnvironment::systemEnvironment().toStringList())
        entries.push_back(e.toStdString());
    return entries;
}

} // namespace

void TfrmCW::settleCardAddress(bool addressSaved)
{
    engine_.tone.settleCardAddress(environmentEntries, addressSaved);
    btnSBAdr->setText(QString::fromStdString(ToneOutput::AddressText(engine_.tone.oplBase)));
}

TfrmDlg* TfrmCW::frmDlg()
{
    if (!frmDlg_)
        frmDlg_ = new TfrmDlg(this);
    return frmDlg_;
}

HelpWindow* TfrmCW::helpWindow()
{
    if (!helpWindow_) {
        helpWindow_ = new HelpWindow(this);
        helpWindow_->setHelpFile(QUrl(helpFileFor(texts.englishUi)));
    }
    return helpWindow_;
}

void TfrmCW::FormCreate(const QString& path)
{
    // F1 and the hint switch act on every key and tooltip of the window,
    // before the focused control sees them.
    qApp->installEventFilter(this);
    if (environmentEntries.empty())
        environmentEntries = processEnvironment();

    settingsPath = path;
    // What killed saves left beside the settings and the statistics goes
    // now, not only at the next save of the same file.
    removeStaleTemporaries(QFileInfo(settingsPath).absolutePath());
    copySession().open(CharStatsFile::pathBeside(settingsPath));
    spnBpm->setMaxValue(600);   // the designed 1500 is never in effect
    lblVorlage->setText(QString());

    IniFile ini;
    ScopeSettings scope;
    TfrmCWSettings settings(*this);
    bool readFailed = false;
    try {
        loadingSettings = true;
        IniFile::LoadStatus status = IniFile::LoadStatus::Missing;
        ini = IniFile::load(settingsPath, &status);
        settingsUnreadable = status == IniFile::LoadStatus::Unreadable;
        scope = readSettings(ini, settings);   // settles the card address on its way
        lblLernZeichen->raise();
        engine_.ftmTimer.setEnabled(false);
        tabTabSet->setEnabled(true);
        runState = RunState::Idle;
        engine_.state.toneHz = int16_t(spnTon->Value());
        // The program always starts on the first page.
        if (tabTabSet->currentIndex() != 0)
            tabTabSet->setCurrentIndex(0);
        else {
            tabTabSetChange(0);
            tabTabSetClick();
        }
        engine_.tone.InitSynth();
        engine_.tone.ComputeFmFrequency(spnTon->Value());
        engine_.tables.ApplyUmlautSetting(ckbUmlaute->isChecked());
    } catch (const std::exception& e) {
        readFailed = true;
        QMessageBox::critical(this, windowTitle(), QString::fromLocal8Bit(e.what()));
    }

    engine_.state.betweenChars = true;
    // As if the page "Zeichenvorrat" were entered: the character-set fields
    // are recorded and the pools marked for rebuilding.
    tabTabSetChange(3);
    if (readFailed) {
        loadingSettings = false;
        return;
    }

    // The detection decides the sound path, whatever was saved.
    engine_.tone.ResetAndDetect();
    ckbBlaster->setChecked(engine_.tone.blasterDetected);
    FormPaint();
    applyScopeSettings(scope, settings);
    spnZoomSkalaChange();

    WindowLanguage language(*this);
    ApplyLanguage(texts, language);
    readSpeedUnit(ini, settings);
    loadingSettings = false;

    engine_.state.speedBpm = int16_t(spnBpm->Value());
    lblBpmSoll->setText(QString::number(wpmMode ? BpmToWpm(engine_.state.speedBpm) : engine_.state.speedBpm));

    showHints = ckbHint->isChecked();
    if (settingsUnreadable)
        showSettingsUnreadable(this, texts, settingsPath);
}

void TfrmCW::connectFrameHandlers()
{
    connect(btnHelp, &QPushButton::clicked, this, &TfrmCW::btnHelpClick);
    connect(btnAbout, &QPushButton::clicked, this, &TfrmCW::btnAboutClick);
    connect(ckbHint, &QCheckBox::toggled, this, &TfrmCW::ckbHintClick);
    // Selecting a language button runs the switch, also when the start-up
    // applies the saved language.
    connect(rbtEnglisch, &QRadioButton::toggled, this, [this](bool on) { if (on) rbtEnglischClick(); });
    connect(rbtDeutsch, &QRadioButton::toggled, this, [this](bool on) { if (on) rbtEnglischClick(); });
}

void TfrmCW::rbtEnglischClick()
{
    WindowLanguage language(*this);
    ::rbtEnglischClick(texts, language);
}

// ---- help, About, hints -----------------------------------------------------------

void TfrmCW::btnHelpClick()
{
    helpWindow()->showContents();
}

void TfrmCW::showSplash()
{
    // The released key, the upper 120 × 90 of the artwork, drawn at the
    // splash's size rather than scaled up from the small picture.
    const qreal ratio = qGuiApp->devicePixelRatio();
    QPixmap key(QSize(288, 216) * ratio);
    key.setDevicePixelRatio(ratio);
    key.fill(Qt::transparent);
    {
        QSvgRenderer svg(QStringLiteral(":/images/key.svg"));
        svg.setViewBox(QRectF(0, 0, 120, 90));
        QPainter p(&key);
        svg.render(&p, QRectF(0, 0, 288, 216));
    }
    auto* splash = new TfrmCwSplash(frameMarks, timers_, key);
    splash->showCentred();
}

void TfrmCW::btnAboutClick()
{
    if (runState == RunState::Running)
        return;
    showSplash();
}

void TfrmCW::ckbHintClick()
{
    showHints = ckbHint->isChecked();
    if (settingsUnreadable)
        showSettingsUnreadable(this, texts, settingsPath);
}

bool TfrmCW::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip && !showHints) {
        auto* w = qobject_cast<QWidget*>(watched);
        // What was keyed at a "¿" of the check log is a part of the log, not
        // a hint: it is shown either way.
        const bool logMark = memKontrolle && w == memKontrolle->viewport()
                             && !checkLogMarkTipAt(static_cast<QHelpEvent*>(event)->pos()).isEmpty();
        if (w && (w == this || isAncestorOf(w)) && !logMark)
            return true;   // hints are switched off
    }
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1 && !key->isAutoRepeat() && w && (w == this || isAncestorOf(w))
            && btnHelp->isEnabled()) {
            btnHelpClick();
            // Not consumed: the focused control sees F1 as well.
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- locking for a run ---------------------------------------------------------------

void TfrmCW::LockRunControls()
{
    QWidget* focusBefore = focusWidget();
    tabTabSet->setEnabled(false);
    btnFertig->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{
             rbtDatei, rbtKlartext, rbtNormal, ckbFilter, rbtZufallsKlartext, rbtEdiNormal, ckbEdiFilter,
             rbtEdiZufall, rbtGruppen, rbtGrpEinfach, rbtPseudorufzeichen, btnOpen, btnHelp, btnAbout, btnChr1,
             btnChr2, btnChr3, btnChr4, btnChr5, scrWort, btnSBAdr, btnKlang, rbtSB0, rbtSB8, lblWort, lblWortNummer})
        w->setEnabled(false);
    if (practiceMode != PracticeMode::CharacterGroups) {
        // In group mode the set choice, the share and the lesson stay
        // changeable during the run.
        for (QWidget* w : std::initializer_list<QWidget*>{rbtMenge1, rbtMenge2, rbtGetrennt, rbtGemischt, rbtAlle,
                                                          rbtLektBis, rbtLektNeu, spnAnteil, spnLekt, lblAnteil,
                                                          lblProz, lblChr})
            w->setEnabled(false);
    }
    for (TSpinSliderEdit* spin : spinEdits())
        spin->setEditorEnabled(false);
    runFocus.locked(focusBefore, focusWidget());
}

// ---- the way out ----------------------------------------------------------------------

void TfrmCW::btnExitClick()
{
    close();
}

void TfrmCW::closeEvent(QCloseEvent* event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

bool TfrmCW::Farewell()
{
    SequencerState& st = engine_.state;
    ToneOutput& tone = engine_.tone;
    LockRunControls();
    setEnabled(false);   // no input while it sounds; painting and ticks go on
    timingUpdateInProgress = true;
    btnResetRhythmClick();
    spnTon->hide();
    spnTon->setValue(777);
    st.toneHz = 777;
    if (ckbBlaster->isChecked()) {
        tone.fmEnabled = true;
        tone.modulatorLevel = 63;   // a pure tone
        tone.InitSynth();
        tone.ComputeFmFrequency(777);
        tone.carrierLevel = uint8_t((15 - spnLautstaerke->Value()) * 4);
        tone.attackDecay = uint8_t((tone.attackDecay & 0x0F) | 0xB0);
        tone.sustainRelease = uint8_t((tone.sustainRelease & 0xF0) | 0x0B);
        tone.ApplyEnvelope();
    } else {
        tone.fmEnabled = false;
    }
    st.speedBpm = 120;
    RecomputeTiming();
    timingUpdateInProgress = false;

    engine_.sequencer.StartProducer(SendSequencer::kListenStartIntervalMs, false);
    // The two trailing blanks make sure that "b" and the word space are keyed
    // completely.
    for (char c : std::string_view("73 gb  ")) {
        if (engine_.sequencer.SendChar(uint8_t(c)))
            return false;
    }
    if (engine_.sequencer.WaitForHandOver())
        return false;
    st.charTaken = false;
    engine_.ftmTimer.setEnabled(false);
    setEnabled(true);
    return true;
}

bool TfrmCW::FormCloseQuery()
{
    SequencerState& st = engine_.state;
    // Send mode only ends; the window stays.
    if (btnEndGeben->isEnabled()) {
        btnEndGeben->click();
        return false;
    }
    if (!pnlBedienContainer->isEnabled())
        return false;
    while (!st.betweenChars)
        timers_.processMessages();
    engine_.tone.ToneOff();
    elapsedAtPause = RunClockDays(timers_) - st.runStartTime;
    if (runState != RunState::Idle) {
        LockRunControls();
        btnStart->setText(LoadText(uint16_t(btnStart->property("Tag").toInt() + 2)));
        btnFertig->setEnabled(true);
        runState = RunState::Paused;
    }
    st.sendEnabled = false;
    engine_.ftmTimer.setEnabled(false);
    tabTabSet->setEnabled(true);
    btnHelp->setEnabled(true);
    btnAbout->setEnabled(true);
    engine_.tone.ToneOff();

    if (frmDlg()->execute(texts.englishUi) != TfrmDlg::ResultOK) {
        st.quitRequested = false;
        return false;   // a run paused above stays paused
    }

    st.nextChar = 0;
    st.pattern = MorsePattern();
    st.elementIndex = 0;
    st.sendEnabled = false;
    engine_.ftmTimer.setEnabled(false);

    if (ckbSaveOnExit->isChecked()) {
        TfrmCWSettings settings(*this);
        const FarewellMemo memo = rememberBeforeFarewell(settings);
        bool completed = false;
        try {
            completed = Farewell();
        } catch (const std::exception&) {
            completed = true;   // an error inside the farewell only ends it
        }
        if (!completed)
            return true;   // stopped or closed meanwhile: leave without saving
        // A file that could not be read is left as it is; the start-up said so.
        SaveError cause;
        if (!settingsUnreadable && !saveSettings(settingsPath, settings, memo, nullptr, &cause))
            showSettingsSaveFailed(this, texts, saveErrorReason(cause, texts));
    }

    engine_.ftmTimer.setEnabled(false);
    setEnabled(true);
    engine_.tone.ToneOff();
    if (helpWindow_)
        helpWindow_->quit();
    tabTabSet->setEnabled(true);

    if (practiceMode != PracticeMode::FileText || fileRunStarted) {
        // A run loop still waiting for a hand-over ends the program when it
        // regains control.
        st.quitRequested = true;
        return true;
    }
    QCoreApplication::quit();
    return true;
}
