// The practice controls of the main window: Start, Pause, Continue and Stop,
// the practice mode, the character sets and lessons, the read-along and the
// speed variation, and the listen buttons. Each handler reads its controls and
// calls the plain classes of src/practice, which do the work.

#include "app/TfrmCW.h"

#include "app/Announcer.h"

#include "controls/TSpinSliderEdit.h"
#include "app/DesignFonts.h"
#include "app/PanelWidgets.h"
#include "platform/Cp1252.h"
#include "practice/PracticeFile.h"
#include "practice/RunBand.h"
#include "practice/WordList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextBlock>

#include <chrono>
#include <functional>

namespace {

constexpr int kPageEditor = 2;
constexpr int kPageCharacterSet = 3;

// The group box " Info " as the bookkeeping writes it.
class WindowRunDisplay : public RunDisplay {
public:
    explicit WindowRunDisplay(TfrmCW& w) : w_(w) {}
    void showCharacterCount(int32_t n) override { w_.lblZeichenZahl->setText(QString::number(n)); }
    void showGroupCount(int16_t n) override { w_.lblGruppenZahl->setText(QString::number(n)); }
    void showSeconds(int32_t s) override { w_.lblZeit->setText(QString::number(s)); }
    void showAchievedSpeed(int32_t v) override { w_.lblBpmIst->setText(QString::number(v)); }
    void showSetSpeed(int32_t v) override { w_.lblBpmSoll->setText(QString::number(v)); }
    void showReadAlong(const std::string& line) override { w_.pnlOutput->setText(cp1252::decode(std::string_view(line))); }

private:
    TfrmCW& w_;
};

// What a run reads from the window while it executes.
class WindowRunControls : public RunControls {
public:
    explicit WindowRunControls(TfrmCW& w) : w_(w) {}
    int32_t durationSeconds() override { return w_.spnGruppenZahl->Value(); }
    int32_t shareOfSet2() override { return w_.spnAnteil->Value(); }
    void runBegins() override
    {
        w_.btnStart->setText(w_.LoadText(uint16_t(w_.btnStart->property("Tag").toInt() + 1)));
        w_.runState = RunState::Running;
        w_.LockRunControls();
    }
    void rebuildPools() override { w_.BuildCharacterPools(); }

private:
    TfrmCW& w_;
};

// Any release of the left mouse button anywhere in the program ends the
// repetition of a listen button (the buttons are disabled while they play,
// so they cannot see the release themselves).
class ListenReleaseFilter : public QObject {
public:
    ListenReleaseFilter(TfrmCW& w) : QObject(&w), w_(w) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            w_.gpbInfoMouseUp();
        return QObject::eventFilter(watched, event);
    }

private:
    TfrmCW& w_;
};

// Only a press of the left mouse button plays a listen button's character.
// A button also reports itself pressed for Space, its access key and a
// click() from the keyboard; none of those has a release that ends the
// repetition, so they must not start one. The filter sees the mouse press
// before the button does and vouches for the "pressed" that follows.
class ListenPressFilter : public QObject {
public:
    explicit ListenPressFilter(QObject* parent) : QObject(parent) {}
    /// True once after the button's own mouse press.
    bool takeMousePress(QObject* button)
    {
        const bool byMouse = pressedByMouse_ == button;
        pressedByMouse_ = nullptr;
        return byMouse;
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* widget = qobject_cast<QWidget*>(watched);
            pressedByMouse_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && widget
                                      && widget->isEnabled()
                                  ? watched
                                  : nullptr;
            break;
        }
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
        case QEvent::Shortcut:
            pressedByMouse_ = nullptr;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QObject* pressedByMouse_ = nullptr;
};

// The knowledge-level radio buttons act on a double click as well: on one
// already selected, which a click leaves as it is, it sets its lesson or the
// defaults up anew.
class DoubleClickFilter : public QObject {
public:
    DoubleClickFilter(QWidget* control, std::function<void()> handler)
        : QObject(control), handler_(std::move(handler))
    {
        control->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
            && static_cast<QWidget*>(watched)->isEnabled())
            handler_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> handler_;
};

// A character-set field is committed when it loses the focus and when its
// list drops down.
class PoolFieldFilter : public QObject {
public:
    PoolFieldFilter(TfrmCW& w, QComboBox* field) : QObject(field), w_(w), field_(field) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut
            || (watched == field_ && event->type() == QEvent::MouseButtonPress))
            w_.CommitPoolField(field_);
        return QObject::eventFilter(watched, event);
    }

private:
    TfrmCW& w_;
    QComboBox* field_;
};

// A listen button is designed for one character; a prosign's caption
// ("[KA]", "[VE]") has four. It gets a narrow type, as large as fits inside
// the button's frame, so that it is not cut at both ends.
QFont listenButtonFont(const QPushButton* button, const QString& caption)
{
    // Measured as the button shows it: what the designed type leaves open
    // (the weight) comes from the window.
    const QFont designed = designFont(DesignFont::Fixedsys, 17).resolve(button->parentWidget()->font());
    const int room = button->width() - 4;
    if (QFontMetrics(designed).horizontalAdvance(caption) <= room)
        return designed;
    QFont narrow = designed;
    narrow.setFamily(QStringLiteral("Liberation Sans Narrow"));
    narrow.setStyleHint(QFont::SansSerif);
    for (int px = designed.pixelSize(); px > 6; --px) {
        narrow.setPixelSize(px);
        if (QFontMetrics(narrow).horizontalAdvance(caption) <= room)
            break;
    }
    return narrow;
}

void setColour(QWidget* w, QPalette::ColorRole role, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
}

// The text colour of an enabled control (grey, or the window text colour);
// the colours it shows while disabled stay the style's.
void setTextColour(QWidget* w, bool grey)
{
    const QPalette app = QApplication::palette();
    QPalette p = w->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        const QColor c = app.color(grey ? QPalette::Disabled : QPalette::Active, role);
        p.setColor(QPalette::Active, role, c);
        p.setColor(QPalette::Inactive, role, c);
    }
    w->setPalette(p);
}

} // namespace

RunBookkeeping& TfrmCW::bookkeeping()
{
    if (!bookkeeping_) {
        runDisplay_ = std::make_unique<WindowRunDisplay>(*this);
        bookkeeping_ = std::make_unique<RunBookkeeping>(engine_.state, engine_.tables, checkLog, *runDisplay_);
    }
    return *bookkeeping_;
}

// ---- what the sequencer asks of the window -------------------------------------

void TfrmCW::AccountSentCharacter()
{
    RunBookkeeping& book = bookkeeping();
    // The variation controls take effect at once, also during a run.
    switch (ckbDeltaTempo->checkState()) {
    case Qt::PartiallyChecked: book.variation = SpeedVariation::Once; break;
    case Qt::Checked: book.variation = SpeedVariation::Continuous; break;
    default: book.variation = SpeedVariation::Off; break;
    }
    book.wpmMode = wpmMode;
    book.AccountSentCharacter(RunClockDays(timers_), int16_t(spnBpm->Value()));
    copySession().characterLogged(checkLog);
}

void TfrmCW::FinishRun()
{
    QWidget* focusWhileLocked = focusWidget();
    tabTabSet->setEnabled(true);
    setTextColour(tabTabSet, false);
    engine_.sequencer.FinishSequencer();
    btnStart->setText(LoadText(uint16_t(btnStart->property("Tag").toInt())));
    btnFertig->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{rbtDatei, rbtGrpEinfach, rbtPseudorufzeichen, btnOpen})
        w->setEnabled(allCharacters);
    for (QWidget* w : std::initializer_list<QWidget*>{rbtKlartext, rbtNormal, ckbFilter, rbtZufallsKlartext,
                                                      rbtEdiNormal, ckbEdiFilter, rbtEdiZufall, rbtGruppen})
        w->setEnabled(true);
    runState = RunState::Idle;
    for (QWidget* w : std::initializer_list<QWidget*>{
             rbtMenge1, rbtMenge2, rbtGetrennt, rbtGemischt, btnChr1, btnChr2, btnChr3, btnChr4, btnChr5, spnAnteil,
             spnLekt, rbtAlle, rbtLektBis, rbtLektNeu, btnHelp, btnAbout, scrWort, btnSBAdr, btnKlang, rbtSB0, rbtSB8, btnExit,
             btnStart, lblChr, lblAnteil, lblProz, lblWort, lblWortNummer})
        w->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{lblChr, spnAnteil, spnLekt, lblAnteil, lblProz, lblWort,
                                                      lblWortNummer})
        setTextColour(w, false);
    for (TSpinSliderEdit* spin : spinEdits())
        spin->setEditorEnabled(true);
    // The set buttons that an empty pool forbids stay disabled. Before the
    // first run has built the sets (a listen button right after the start)
    // they are not known yet, and the user's choice stays as it is.
    if (!pools.pool1.empty() || !pools.pool2.empty())
        UpdateSetSelection();
    runFocus.unlocked(focusWhileLocked);
}

// ---- Start, Pause, Continue, Stop --------------------------------------------------

void TfrmCW::btnStartClick()
{
    if (!frameMarks.ready)
        return;   // the splash is still up
    // A listen button's character is playing: a run started now would run
    // nested inside its loop, so Start waits until the character is done.
    if (listenPlaying)
        return;
    if (spnBpm->Value() > 600)
        spnBpm->setValue(600);
    else if (spnBpm->Value() < 10)
        spnBpm->setValue(10);
    SequencerState& st = engine_.state;
    st.toneHz = int16_t(spnTon->Value());
    const int startTag = btnStart->property("Tag").toInt();

    if (runState == RunState::Running) {
        // Pause: after the character being keyed.
        engine_.sequencer.Pause();
        elapsedAtPause = RunClockDays(timers_) - st.runStartTime;
        LockRunControls();
        btnStart->setText(LoadText(uint16_t(startTag + 2)));
        setTextColour(tabTabSet, false);
        btnFertig->setEnabled(true);
        runState = RunState::Paused;
        tabTabSet->setEnabled(true);
        btnHelp->setEnabled(true);
        btnAbout->setEnabled(true);
        for (TSpinSliderEdit* spin : spinEdits())
            spin->setEditorEnabled(true);
        return;
    }
    if (runState == RunState::Paused) {
        if (nbkNotebook->currentIndex() == kPageCharacterSet)
            BuildCharacterPools();
        btnStart->setText(LoadText(uint16_t(startTag + 1)));
        LockRunControls();
        tabTabSet->setEnabled(false);
        runState = RunState::Running;
        engine_.sequencer.Resume();
        st.runStartTime = RunClockDays(timers_) - elapsedAtPause;
        return;
    }

    // Start.
    engine_.ftmTimer.setEnabled(false);
    listenHold = false;
    lblLernZeichen->hide();
    if (lblRunNotice)
        lblRunNotice->hide();
    RunBookkeeping& book = bookkeeping();
    st.speedBpm = int16_t(spnBpm->Value());
    RecomputeTiming();
    book.variationTargetBpm = int16_t(spnDeltaBpm->Value());
    book.variationIntervalSec = int16_t(spnDeltaSek->Value());
    lblBpmSoll->setText(QString::number(RunBookkeeping::ShownSpeed(st.speedBpm, wpmMode)));
    if (ckbMitlesen->checkState() == Qt::Checked)
        pnlOutput->setText(QString());
    engine_.tone.ToneOff();
    const int page = nbkNotebook->currentIndex();
    if (page == kPageCharacterSet && !rbtKlartext->isChecked()) {
        rbtGruppen->setChecked(true);
        BuildCharacterPools();
    } else if (page == kPageEditor) {
        rbtKlartext->setChecked(true);
    }
    if (editorChangedMark)
        tabTabSetChange(tabTabSet->currentIndex());

    if (rbtDatei->isChecked())
        practiceMode = PracticeMode::FileText;
    else if (rbtKlartext->isChecked()) {
        if (wordListStale) {
            wordListStale = false;
            BuildWordList();
        }
        practiceMode = rbtNormal->isChecked() ? PracticeMode::PlainText : PracticeMode::RandomPlainText;
    } else if (rbtGrpEinfach->isChecked())
        practiceMode = PracticeMode::LetterGroups;
    else if (rbtPseudorufzeichen->isChecked())
        practiceMode = PracticeMode::PseudoCallsigns;
    else
        practiceMode = PracticeMode::CharacterGroups;

    checkLog.separateRun();
    engine_.prepareProducer(st.speedBpm, toneSettings());

    elapsedAtPause = 0.0;
    book.startRun();
    book.elapsed = 0.0;
    st.nextChar = 0;
    st.pattern = MorsePattern();
    st.elementIndex = 0;
    // The start signal is armed with the run (a mode that cannot start
    // leaves it requested, as the listen buttons then find it).
    st.startSignalActive = true;
    st.startStep = 1;
    engine_.ftmTimer.setEnabled(false);
    engine_.ftmTimer.setInterval(SendSequencer::kRunStartIntervalMs);

    std::unique_ptr<PracticeTextSource> file;
    if (practiceMode == PracticeMode::FileText) {
        if (practiceFileName.isEmpty()) {
            btnOpenClick();
            return;
        }
        // A file that is not there, or is no regular file: nothing is keyed.
        // A FIFO would hold the window in its open until some program
        // wrote to it.
        if (!QFileInfo(practiceFileName).isFile())
            return;
        file = openPracticeFile ? openPracticeFile(practiceFileName) : PracticeFile::open(practiceFileName);
        if (!file)
            return;
        fileRunStarted = true;
    } else if ((practiceMode == PracticeMode::PlainText || practiceMode == PracticeMode::RandomPlainText)
               && wordList.empty()) {
        tabTabSet->setCurrentIndex(kPageEditor);
        memEdit->setFocus(Qt::OtherFocusReason);
        st.startSignalActive = false;
        return;
    }

    uint64_t seed = nextRunSeed;
    nextRunSeed = 0;
    if (seed == 0)
        seed = uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
    setRandom.seed(SetSelectionSeed(seed));
    WindowRunControls controls(*this);
    RunRandom random(seed);
    PracticeRun run(engine_, book, controls, pools, setSelection, random);
    run.weighting = &copySession().weighting();
    // The band is heard from Start to the run's end, in the recording too.
    RunBand band(bus_, engine_.tone, bandConditions_, seed, spnTon->Value());
    copyRunStarts();
    announceRunStart();
    const size_t startWord = scrWort->value() > 0 ? size_t(scrWort->value() - 1) : 0;
    RunEnd end = RunEnd::Completed;
    if (practiceMode == PracticeMode::RandomPlainText) {
        // The whole random text run is guarded: an error while drawing or
        // sending a word ends it quietly, its last character accounted.
        try {
            end = run.runMode(practiceMode, wordList, startWord, file.get());
        } catch (const std::exception&) {
            AccountSentCharacter();
            FinishRun();
            end = RunEnd::Stopped;
        }
    } else {
        end = run.runMode(practiceMode, wordList, startWord, file.get());
    }
    file.reset();   // closing the file; nothing to report
    band.stop();
    // The end, the score of the copy and a notice are said as one.
    Announcer::Batch said(*announcer);
    announceRunEnd(end == RunEnd::Stopped);
    copyRunEnds();
    if (end == RunEnd::ReadError && lblRunNotice) {
        lblRunNotice->setText(LoadText(950));
        lblRunNotice->show();
        announceError(lblRunNotice->text());
    }
}

void TfrmCW::btnFertigClick()
{
    SequencerState& st = engine_.state;
    if (runState != RunState::Idle) {
        st.stopRequested = true;
        btnExit->setEnabled(false);
        btnStart->setEnabled(false);
        if (st.betweenChars) {
            st.nextChar = 0;
            st.pattern = MorsePattern();
            bookkeeping().lastChar = 0;
        }
    }
    if (runState == RunState::Paused && elapsedAtPause > 0.0)
        st.runStartTime = RunClockDays(timers_) - elapsedAtPause;
    // Stop (and Esc) also ends a listen button's repetition, should its
    // mouse release never arrive.
    if (listenPlaying)
        listenHold = false;
}

void TfrmCW::spnGruppenZahlDblClick()
{
    spnGruppenZahl->setValue(60);
}

// ---- the practice mode ---------------------------------------------------------------

void TfrmCW::rbtDateiClick() { practiceMode = PracticeMode::FileText; }
void TfrmCW::rbtKlartextClick() { practiceMode = PracticeMode::PlainText; }
void TfrmCW::rbtGruppenClick() { practiceMode = PracticeMode::CharacterGroups; }
void TfrmCW::rbtGrpEinfachClick() { practiceMode = PracticeMode::LetterGroups; }
void TfrmCW::rbtZufallsKlartextClick() { practiceMode = PracticeMode::RandomPlainText; }
void TfrmCW::rbtPseudorufzeichenClick() { practiceMode = PracticeMode::PseudoCallsigns; }

// ---- read-along and speed variation ----------------------------------------------------

void TfrmCW::ckbMitlesenClick()
{
    RunBookkeeping& book = bookkeeping();
    switch (ckbMitlesen->checkState()) {
    case Qt::Checked:
        pnlOutput->setText(cp1252::decode(std::string_view(book.ReadAlongLine)));
        book.readAlong = ReadAlongMode::EachCharacter;
        break;
    case Qt::PartiallyChecked:
        pnlOutput->setText(QString());
        book.readAlong = ReadAlongMode::AfterEachWord;
        break;
    default:
        pnlOutput->setText(QString::fromLatin1(ReadAlongDisabledText(texts.englishUi).c_str()));
        book.readAlong = ReadAlongMode::Off;
        break;
    }
}

void TfrmCW::spnDeltaBpmChange()
{
    bookkeeping().variationTargetBpm = int16_t(spnDeltaBpm->Value());
}

void TfrmCW::spnDeltaSekChange()
{
    bookkeeping().variationIntervalSec = int16_t(spnDeltaSek->Value());
}

void TfrmCW::spnDeltaBpmDblClick()
{
    const int32_t v = spnDeltaBpm->Value();
    int32_t preset;
    if ((v >= 0 && v <= 29) || (v >= 31 && v <= 44))
        preset = 30;
    else if (v == 30 || (v >= 45 && v <= 59) || (v >= 61 && v <= 90))
        preset = 60;
    else if (v == 60 || (v >= 91 && v <= 119) || (v >= 121 && v <= 149))
        preset = 120;
    else if (v == 120 || (v >= 150 && v <= 179) || (v >= 181 && v <= 209))
        preset = 180;
    else if (v == 240)
        preset = 30;
    else
        preset = 240;
    spnDeltaBpm->setValue(preset);
    spnDeltaWpM->setValue(spnDeltaBpm->Value() / 5);
}

void TfrmCW::spnDeltaSekDblClick()
{
    spnDeltaSek->setValue(60);
}

// ---- character sets and lessons ----------------------------------------------------------

PoolFields TfrmCW::poolFields() const
{
    PoolFields f;
    const std::array<QComboBox*, kPoolFields> boxes{cmbBu, cmbUml, cmbZi, cmbSatzZ, cmbSonderZ};
    const std::array<QCheckBox*, kPoolFields> set1{ckbBu1, ckbUml1, ckbZi1, ckbSatzZ1, ckbSonder1};
    const std::array<QCheckBox*, kPoolFields> set2{ckbBu2, ckbUml2, ckbZi2, ckbSatzZ2, ckbSonder2};
    for (size_t i = 0; i < kPoolFields; ++i) {
        f.text[i] = cp1252::encodeToString(boxes[i]->currentText());
        f.set1[i] = set1[i]->isChecked();
        f.set2[i] = set2[i]->isChecked();
    }
    return f;
}

void TfrmCW::setPoolFields(const PoolFields& f)
{
    const std::array<QComboBox*, kPoolFields> boxes{cmbBu, cmbUml, cmbZi, cmbSatzZ, cmbSonderZ};
    const std::array<QCheckBox*, kPoolFields> set1{ckbBu1, ckbUml1, ckbZi1, ckbSatzZ1, ckbSonder1};
    const std::array<QCheckBox*, kPoolFields> set2{ckbBu2, ckbUml2, ckbZi2, ckbSatzZ2, ckbSonder2};
    for (size_t i = 0; i < kPoolFields; ++i)
        boxes[i]->setEditText(cp1252::decode(std::string_view(f.text[i])));
    for (size_t i = 0; i < kPoolFields; ++i) {
        set1[i]->setChecked(f.set1[i]);
        set2[i]->setChecked(f.set2[i]);
    }
}

void TfrmCW::BuildCharacterPools()
{
    pools = ::BuildCharacterPools(poolFields());
    setSelection.share = spnAnteil->Value();
    UpdateSetSelection();
}

void TfrmCW::UpdateSetSelection()
{
    RunRandom& random = setRandom;
    const bool groupMode = practiceMode == PracticeMode::CharacterGroups;
    const SetButtons b = ::UpdateSetSelection(
        pools, groupMode,
        {rbtMenge1->isChecked(), rbtMenge2->isChecked(), rbtGetrennt->isChecked(), rbtGemischt->isChecked()},
        setSelection, random);
    // A forced set: its button checked, the other three disabled.
    const auto useOnly = [this](QRadioButton* kept, bool set1, std::initializer_list<QWidget*> others) {
        kept->setChecked(true);
        setSelection.useOnly(set1);
        for (QWidget* w : others)
            w->setEnabled(false);
    };
    if (b.force == SetButtons::OnlySet2) {
        useOnly(rbtMenge2, false, {rbtMenge1, rbtGetrennt, rbtGemischt});
        return;
    }
    if (b.enableSet1)
        rbtMenge1->setEnabled(true);
    if (b.force == SetButtons::OnlySet1) {
        useOnly(rbtMenge1, true, {rbtMenge2, rbtGetrennt, rbtGemischt});
        return;
    }
    if (b.enableSet2)
        rbtMenge2->setEnabled(true);
    if (b.enableBoth) {
        rbtGetrennt->setEnabled(true);
        rbtGemischt->setEnabled(true);
    }
}

void TfrmCW::rbtMenge1Click()
{
    setSelection.useOnly(true);
}

void TfrmCW::rbtMenge2Click()
{
    setSelection.useOnly(false);
}

void TfrmCW::rbtGetrenntClick()
{
    setSelection.mixed = false;
    setSelection.separate = true;
}

void TfrmCW::rbtGemischtClick()
{
    setSelection.mixed = true;
    setSelection.separate = false;
}

void TfrmCW::spnAnteilDblClick()
{
    spnAnteil->setValue(20);
}

void TfrmCW::CommitPoolField(QComboBox* field)
{
    wordListStale = true;
    const int tag = field->property("Tag").toInt();
    const QString text = field->currentText();
    if (tag >= 1 && tag <= 5 && text != characterSetReference[size_t(tag)] && !applyingDefaults)
        lblE->show();
    if (field->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        field->addItem(text);
}

void TfrmCW::RememberPoolFields()
{
    applyingDefaults = true;
    for (QComboBox* field : {cmbBu, cmbZi, cmbUml, cmbSatzZ, cmbSonderZ})
        CommitPoolField(field);
    applyingDefaults = false;
}

void TfrmCW::btnVorgabeClick()
{
    lblE->hide();
    setPoolFields(PoolFields::defaults());   // each changed box runs ckbBu1Click
    for (QComboBox* field : {cmbBu, cmbZi, cmbUml, cmbSatzZ, cmbSonderZ})
        CommitPoolField(field);
}

void TfrmCW::ckbBu1Click()
{
    if (loadingSettings)
        return;
    wordListStale = true;
    BuildCharacterPools();
}

void TfrmCW::spnLektChange()
{
    const int lesson = spnLekt->Value();
    wordListStale = true;
    newCharacters = NewLessonCharacters(lessonTable, lesson);
    if (lesson >= 19)
        Label16->setText(lesson == 20 ? (texts.englishUi ? "All+" : "Alle+") : (texts.englishUi ? "All" : "Alle"));
    else
        Label16->setText(QString());
    const auto buttons = btnChr();
    for (size_t i = 0; i < buttons.size(); ++i) {
        const QString caption = cp1252::decode(std::string_view(ListenButtonCaption(uint8_t(newCharacters[i]))));
        buttons[i]->setFont(listenButtonFont(buttons[i], caption));
        buttons[i]->setText(caption);
    }
    if (!rbtAlle->isChecked() && !loadingSettings) {
        lblE->hide();
        ApplyLesson(lesson);
    }
}

void TfrmCW::rbtLektBisClick()
{
    spnLektChange();
    lblE->hide();
    if (!rbtKlartext->isChecked())
        rbtGruppen->setChecked(true);
    allCharacters = false;
    for (QWidget* w : std::initializer_list<QWidget*>{rbtGrpEinfach, rbtPseudorufzeichen, rbtDatei, pnlDateiName,
                                                      btnOpen})
        w->setEnabled(false);
}

void TfrmCW::rbtAlleClick()
{
    lblE->hide();
    wordListStale = true;
    applyingDefaults = true;
    btnVorgabeClick();
    BuildCharacterPools();
    applyingDefaults = false;
    allCharacters = true;
    if (rbtGruppen->isEnabled()) {
        for (QWidget* w : std::initializer_list<QWidget*>{rbtGrpEinfach, rbtPseudorufzeichen, rbtDatei,
                                                          pnlDateiName, btnOpen})
            w->setEnabled(true);
    }
}

void TfrmCW::ApplyLesson(int lesson)
{
    if (!rbtGruppen->isChecked())
        btnFertigClick();
    const bool saved = loadingSettings;
    loadingSettings = true;   // one pool build after all boxes are set
    setPoolFields(::ApplyLesson(lessonTable, lesson, rbtLektNeu->isChecked(),
                                cp1252::encodeToString(cmbUml->currentText())));
    loadingSettings = saved;
    BuildCharacterPools();
    RememberPoolFields();
}

// ---- the listen buttons -------------------------------------------------------------------

void TfrmCW::gpbInfoMouseUp()
{
    listenHold = false;
}

void TfrmCW::btnChr1MouseDown(int index)
{
    if (!frameMarks.ready || listenPlaying || runState != RunState::Idle)
        return;
    if (index < 0 || index >= 5 || size_t(index) >= newCharacters.size())
        return;
    const uint8_t code = uint8_t(newCharacters[size_t(index)]);
    if (code == ' ')
        return;
    const QString caption = cp1252::decode(std::string_view(ListenButtonCaption(code)));
    LockRunControls();
    // Only a-z are raised (Qt's toUpper would make "SS" of a ß).
    QString shown = caption;
    for (QChar& ch : shown)
        if (ch >= u'a' && ch <= u'z')
            ch = QChar(ch.unicode() - u'a' + u'A');
    lblLernZeichen->setText(shown);
    lblLernZeichen->show();
    lblLernZeichen->raise();
    int16_t repeats = 3;
    if (spnBpm->Value() > 600)
        spnBpm->setValue(600);
    else if (spnBpm->Value() < 10)
        spnBpm->setValue(10);
    SequencerState& st = engine_.state;
    st.toneHz = int16_t(spnTon->Value());
    engine_.prepareProducer(int16_t(spnBpm->Value()), toneSettings());
    bookkeeping().lastChar = 0;
    listenPlaying = true;
    engine_.sequencer.StartProducer(SendSequencer::kListenStartIntervalMs, false);
    listenHold = true;
    while (listenHold || repeats > 0) {
        if (engine_.sequencer.WaitForHandOver()) {
            listenPlaying = false;
            return;
        }
        st.charTaken = false;
        st.nextChar = code;
        --repeats;
    }
    listenPlaying = false;
    FinishRun();
    lblLernZeichen->hide();
}

// ---- the practice file ------------------------------------------------------------

// ---- wiring -------------------------------------------------------------------------------

void TfrmCW::connectPracticeHandlers()
{
    auto onSelect = [this](QRadioButton* radio, void (TfrmCW::*handler)()) {
        connect(radio, &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on)
                (this->*handler)();
        });
    };
    connect(btnStart, &QPushButton::clicked, this, &TfrmCW::btnStartClick);
    connect(btnFertig, &QPushButton::clicked, this, &TfrmCW::btnFertigClick);
    connect(spnGruppenZahl, &TSpinSliderEdit::doubleClicked, this, &TfrmCW::spnGruppenZahlDblClick);
    connect(ckbMitlesen, &QCheckBox::stateChanged, this, &TfrmCW::ckbMitlesenClick);
    connect(spnDeltaBpm, &TSpinSliderEdit::changed, this, &TfrmCW::spnDeltaBpmChange);
    connect(spnDeltaSek, &TSpinSliderEdit::changed, this, &TfrmCW::spnDeltaSekChange);
    connect(spnDeltaBpm, &TSpinSliderEdit::doubleClicked, this, &TfrmCW::spnDeltaBpmDblClick);
    connect(spnDeltaSek, &TSpinSliderEdit::doubleClicked, this, &TfrmCW::spnDeltaSekDblClick);

    onSelect(rbtDatei, &TfrmCW::rbtDateiClick);
    onSelect(rbtKlartext, &TfrmCW::rbtKlartextClick);
    onSelect(rbtGruppen, &TfrmCW::rbtGruppenClick);
    onSelect(rbtGrpEinfach, &TfrmCW::rbtGrpEinfachClick);
    onSelect(rbtZufallsKlartext, &TfrmCW::rbtZufallsKlartextClick);
    onSelect(rbtNormal, &TfrmCW::rbtZufallsKlartextClick);
    onSelect(rbtPseudorufzeichen, &TfrmCW::rbtPseudorufzeichenClick);

    onSelect(rbtMenge1, &TfrmCW::rbtMenge1Click);
    onSelect(rbtMenge2, &TfrmCW::rbtMenge2Click);
    onSelect(rbtGetrennt, &TfrmCW::rbtGetrenntClick);
    onSelect(rbtGemischt, &TfrmCW::rbtGemischtClick);
    connect(spnAnteil, &TSpinSliderEdit::doubleClicked, this, &TfrmCW::spnAnteilDblClick);

    for (QCheckBox* box : {ckbBu1, ckbUml1, ckbZi1, ckbSatzZ1, ckbSonder1, ckbBu2, ckbUml2, ckbZi2, ckbSatzZ2,
                           ckbSonder2})
        connect(box, &QCheckBox::stateChanged, this, &TfrmCW::ckbBu1Click);
    connect(btnOpen, &QPushButton::clicked, this, &TfrmCW::btnOpenClick);
    for (QComboBox* field : {cmbBu, cmbUml, cmbZi, cmbSatzZ, cmbSonderZ}) {
        auto* filter = new PoolFieldFilter(*this, field);
        field->installEventFilter(filter);
        if (field->lineEdit())
            field->lineEdit()->installEventFilter(filter);
    }
    connect(btnVorgabe, &QPushButton::clicked, this, &TfrmCW::btnVorgabeClick);
    connect(spnLekt, &TSpinSliderEdit::changed, this, &TfrmCW::spnLektChange);
    onSelect(rbtLektBis, &TfrmCW::rbtLektBisClick);
    onSelect(rbtLektNeu, &TfrmCW::rbtLektBisClick);
    onSelect(rbtAlle, &TfrmCW::rbtAlleClick);
    new DoubleClickFilter(rbtLektBis, [this] { rbtLektBisClick(); });
    new DoubleClickFilter(rbtLektNeu, [this] { rbtLektBisClick(); });
    new DoubleClickFilter(rbtAlle, [this] { rbtAlleClick(); });

    const auto buttons = btnChr();
    auto* listenPress = new ListenPressFilter(this);
    for (size_t i = 0; i < buttons.size(); ++i) {
        QPushButton* button = buttons[i];
        button->installEventFilter(listenPress);
        connect(button, &QPushButton::pressed, this, [this, i, button, listenPress] {
            if (listenPress->takeMousePress(button))
                btnChr1MouseDown(int(i));
        });
    }
    qApp->installEventFilter(new ListenReleaseFilter(*this));

    // The one line under the figures of " Info " that says a file run could
    // not read its file to the end.
    lblRunNotice = new QLabel(gpbInfo);
    lblRunNotice->setObjectName(QStringLiteral("lblRunNotice"));
    lblRunNotice->setGeometry(6, 136, 206, 15);
    lblRunNotice->setAlignment(Qt::AlignCenter);
    setColour(lblRunNotice, QPalette::WindowText, Qt::darkRed);
    lblRunNotice->hide();
}
