// The handlers of the speed, rhythm and sound controls. Each gathers the
// values of its controls, lets the engine compute, and writes the results
// back into the controls.

#include "app/TfrmSoundEngine.h"
#include "app/TfrmCW.h"
#include "practice/RunRecorder.h"

#include "controls/TSpinSliderEdit.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

// ---- speed -----------------------------------------------------------------------

int32_t TfrmCW::shownSpeed(int32_t bpm) const
{
    // The engine and the BpM spins keep the speed in BpM; WpM is a view made at display time. With
    // wpmMode set, 100 BpM is shown as 20.
    return wpmMode ? BpmToWpm(bpm) : bpm;
}

// Carries the speed from the spin to the engine. The WpM spin arrives here too, because its
// handler writes this spin. A value below 10, the spin's designed minimum, leaves the engine at
// its last speed.
void TfrmCW::spnBpmChange()
{
    const int32_t v = spnBpm->Value();
    if (v < 10)
        return;
    // While a run varies the speed, the variation owns it.
    if (ckbDeltaTempo->checkState() != Qt::Unchecked && runState != RunState::Idle)
        return;
    // The designed maximum of 1500 fits the 16-bit field; a wider range would have to be checked
    // against this cast.
    engine_.state.speedBpm = int16_t(v);
    lblBpmSoll->setText(QString::number(shownSpeed(engine_.state.speedBpm)));
    engine_.state.timingDirty = true;
}

// Hands the value on to the BpM spin, whose own change handler then updates the engine: 20 WpM
// becomes 100 BpM. Nothing here touches the engine directly, so the two units cannot set it
// differently.
void TfrmCW::spnWPMChange()
{
    spnBpm->setValue(WpmToBpm(spnWPM->Value()));
}

void TfrmCW::spnDeltaWpMChange()
{
    spnDeltaBpm->setValue(WpmToBpm(spnDeltaWpM->Value()));
}

// The box has three states. On leaving the checked state the spin's speed is handed to the engine
// again. During a run this takes effect only when the box ends up unchecked, since spnBpmChange
// returns early for the partial state too.
void TfrmCW::ckbDeltaTempoClick()
{
    if (ckbDeltaTempo->checkState() != Qt::Checked)
        spnBpmChange();
}

// Serves the double click of both speed spins. The preset is looked up from the BpM value, then
// the WpM spin follows by whole-number division: a preset of 100 gives 20.
void TfrmCW::spnBpmDblClick()
{
    spnBpm->setValue(SpeedPresetFor(spnBpm->Value()));
    spnWPM->setValue(spnBpm->Value() / 5);
}

// Converts the number shown in the label, which is the sole source used here, so it must run once
// per change of unit: 100 becomes 20, and a second run would make it 4. Text that is not a whole
// number stays as it is.
void TfrmCW::convertSpeedLabel(QLabel* label, bool toWpm)
{
    bool ok = false;
    const int32_t v = label->text().toInt(&ok);
    if (!ok)
        return;
    label->setText(QString::number(toWpm ? BpmToWpm(v) : WpmToBpm(v)));
}

// Both unit buttons lead here, and the button that is checked decides the branch. Switches
// captions, figures and visible spins together, so that the window shows one unit throughout.
void TfrmCW::rbtWpmClick()
{
    if (rbtWpm->isChecked()) {
        if (wpmMode && !loadingSettings)
            return;
        // A language switch runs this handler to reload the captions in the
        // same unit: the figures are converted only when the unit changes.
        const bool unitChanges = !wpmMode;
        // Set before shownSpeed is called below, which reads this flag to choose the unit.
        wpmMode = true;
        // The label's keyboard shortcut must lead to the spin that is visible in this unit.
        lblBpm->setBuddy(spnWPM);
        lblBpmSollCpt->setText(LoadText(1450 + 1));
        lblBpmIstCpt->setText(LoadText(1460 + 1));
        lblGebeBpm->setText(LoadText(4050 + 1));
        // Built from the caption loaded just above, so it has to follow that line to get the new
        // unit.
        lblBpmWpm->setText(QStringLiteral("(") + lblGebeBpm->text() + QStringLiteral(")"));
        // The set speed as a run has set it (the variation may have moved it
        // from the control's value).
        lblBpmSoll->setText(QString::number(shownSpeed(engine_.state.speedBpm)));
        if (unitChanges) {
            convertSpeedLabel(lblBpmIst, true);
            convertSpeedLabel(lblGebeBpmWert, true);
        }
        // Writing the WpM spins writes five times their value back: the
        // speed can become the nearest multiple of 5 BpM.
        spnWPM->setValue(BpmToWpm(spnBpm->Value()));
        spnDeltaWpM->setValue(BpmToWpm(spnDeltaBpm->Value()));
        // The spins of the two units lie at the same place, so one pair is hidden whenever the
        // other is shown. They are filled before they appear.
        spnWPM->show();
        spnDeltaWpM->show();
        spnBpm->hide();
        spnDeltaBpm->hide();
    } else if (rbtBpm->isChecked()) {
        if (!wpmMode && !loadingSettings)
            return;
        const bool unitChanges = wpmMode;
        wpmMode = false;
        lblBpm->setBuddy(spnBpm);
        lblBpmSollCpt->setText(LoadText(1450));
        lblBpmIstCpt->setText(LoadText(1460));
        lblGebeBpm->setText(LoadText(4050));
        lblBpmWpm->setText(QStringLiteral("(") + lblGebeBpm->text() + QStringLiteral(")"));
        // The engine's speed is in BpM already and needs no conversion. The BpM spins are not
        // rewritten either: the WpM handlers have kept them up to date.
        lblBpmSoll->setText(QString::number(engine_.state.speedBpm));
        if (unitChanges) {
            convertSpeedLabel(lblBpmIst, false);
            convertSpeedLabel(lblGebeBpmWert, false);
        }
        spnBpm->show();
        spnDeltaBpm->show();
        spnWPM->hide();
        spnDeltaWpM->hide();
    }
    // The captions differ in length between units and languages, so their widths are fitted to the
    // new text.
    for (QLabel* l : {lblBpmSollCpt, lblBpmIstCpt, lblGebeBpm})
        l->adjustSize();
}

// ---- rhythm ------------------------------------------------------------------------

RhythmSettings TfrmCW::rhythmSettings()
{
    // A snapshot of the controls. RecomputeTiming passes its copy to the engine's function and
    // reads the spacings back from it, so the spins change only where they are written explicitly.
    RhythmSettings r;
    r.ratioPercent = spnRatio->Value();
    r.dashPercent = spnStrLg->Value();
    r.charSpacePercent = spnZA->Value();
    r.wordSpacePercent = spnWA->Value();
    r.lerngerecht = ckbLerngerecht->isChecked();
    return r;
}

// Computes the engine's timing from its current speed and the rhythm spins. The leading :: on the
// inner call is needed: the bare name would find this method instead of the free function.
void TfrmCW::RecomputeTiming()
{
    // The flag stays set for the whole of a caller that set it already
    // (ckbLerngerechtClick, the farewell), so that the spins written there
    // are not taken for the user's edits.
    const bool outer = timingUpdateInProgress;
    timingUpdateInProgress = true;
    RhythmSettings r = rhythmSettings();
    ::RecomputeTiming(engine_.state.speedBpm, r, engine_.timing);
    // With the box ticked the computed spacings go back to their spins. These writes can run
    // spnRatioChange, which keeps the tick because the flag is set.
    if (r.lerngerecht) {
        spnZA->setValue(r.charSpacePercent);
        spnWA->setValue(r.wordSpacePercent);
    }
    timingUpdateInProgress = outer;
}

// Shared by the four rhythm spins. An edit by hand unticks the box, as the values no longer come
// from the computation; a write under timingUpdateInProgress leaves it ticked. The timing is
// marked out of date in both cases.
void TfrmCW::spnRatioChange()
{
    if (!timingUpdateInProgress)
        ckbLerngerecht->setChecked(false);
    engine_.state.timingDirty = true;
}

void TfrmCW::spnRatioDblClick() { spnRatio->setValue(kDefaultRhythm.ratioPercent); }
void TfrmCW::spnStrLgDblClick() { spnStrLg->setValue(kDefaultRhythm.dashPercent); }
void TfrmCW::spnZADblClick() { spnZA->setValue(kDefaultRhythm.charSpacePercent); }
void TfrmCW::spnWADblClick() { spnWA->setValue(kDefaultRhythm.wordSpacePercent); }

// Unlike ckbLerngerechtClick this does not set timingUpdateInProgress, so a spin that changes here
// counts as edited by hand and unticks ckbLerngerecht.
void TfrmCW::btnResetRhythmClick()
{
    spnRatio->setValue(kDefaultRhythm.ratioPercent);
    spnStrLg->setValue(kDefaultRhythm.dashPercent);
    spnZA->setValue(kDefaultRhythm.charSpacePercent);
    spnWA->setValue(kDefaultRhythm.wordSpacePercent);
}

// Runs for a click and also when spnRatioChange unticks the box. RecomputeTiming reads the new
// state of the box itself through rhythmSettings.
void TfrmCW::ckbLerngerechtClick()
{
    // While settings are loaded, ratio and dash must keep their loaded values and not be replaced
    // by the defaults below.
    if (loadingSettings)
        return;
    const bool outer = timingUpdateInProgress;
    timingUpdateInProgress = true;
    RecomputeTiming();
    // Written while the flag is still set; otherwise spnRatioChange would take these defaults for
    // an edit and untick the box that has just been ticked.
    if (ckbLerngerecht->isChecked()) {
        spnRatio->setValue(kDefaultRhythm.ratioPercent);
        spnStrLg->setValue(kDefaultRhythm.dashPercent);
    }
    timingUpdateInProgress = outer;
}

// ---- tone ----------------------------------------------------------------------------

void TfrmCW::spnTonChange()
{
    engine_.tone.ComputeFmFrequency(spnTon->Value());
    // The tone can be changed while a run is heard: its recording then
    // reaches that high too.
    if (runRecorder)
        runRecorder->noteFrequencyHz(bandConditions_.highestFrequencyHz(int(spnTon->Value())));
}

void TfrmCW::spnTonDblClick()
{
    // The same value as designed for this spin in createControlColumn.
    spnTon->setValue(666);
}

void TfrmCW::ckbUmlauteClick()
{
    // The filtered word list holds what the table could key when it was
    // built; mark it before the table changes.
    wordListStale = true;
    engine_.tables.ApplyUmlautSetting(ckbUmlaute->isChecked());
}

void TfrmCW::ckbBlasterClick()
{
    engine_.tone.ckbBlasterClick(ckbBlaster->isChecked());
}

void TfrmCW::btnSBAdrClick()
{
    // The engine moves the setting on and returns the text to show, so the caption follows the
    // engine's state.
    btnSBAdr->setText(QString::fromStdString(engine_.tone.btnSBAdrClick()));
}

void TfrmCW::btnKlangClick()
{
    // The dialog gets its texts through this window's LoadText. It is modal, and its settings are
    // applied only after it is accepted.
    TfrmSoundEngine dialog(rendererSettings_, [this](uint16_t n) { return LoadText(n); }, this);
    if (dialog.exec() == QDialog::Accepted)
        applyRendererSettings(dialog.settings());
}

void TfrmCW::rbtSB0Click()
{
    // Both offset buttons lead here. They exclude each other, so the state of one is enough to
    // tell +0 from +8.
    engine_.tone.setRegisterOffset8(rbtSB8->isChecked());
}

void TfrmCW::spnAttackChange()
{
    engine_.tone.spnAttackChange(spnAttack->Value());
}

void TfrmCW::spnReleaseChange()
{
    engine_.tone.spnReleaseChange(spnRelease->Value());
}

int TfrmCW::selectedTimbre() const
{
    if (rbtTon2->isChecked())
        return 2;
    if (rbtTon3->isChecked())
        return 3;
    if (rbtTon4->isChecked())
        return 4;
    // Also the answer when no button is checked, so callers get a number from 1 to 4.
    return 1;
}

void TfrmCW::spnLautstaerkeChange()
{
    engine_.tone.spnLautstaerkeChange(spnLautstaerke->Value(), selectedTimbre());
}

// The number comes from the button's own handler. Tone and volume are passed along so that the
// engine has the current values with the new timbre.
void TfrmCW::selectTimbre(int timbre)
{
    engine_.tone.selectTimbre(timbre, spnTon->Value(), spnLautstaerke->Value());
}

void TfrmCW::rbtTon1Click() { selectTimbre(1); }
void TfrmCW::rbtTon2Click() { selectTimbre(2); }
void TfrmCW::rbtTon3Click() { selectTimbre(3); }
void TfrmCW::rbtTon4Click() { selectTimbre(4); }

ToneSettings TfrmCW::toneSettings()
{
    ToneSettings s;
    s.blaster = ckbBlaster->isChecked();
    s.toneHz = spnTon->Value();
    s.attack = spnAttack->Value();
    s.release = spnRelease->Value();
    s.volume = spnLautstaerke->Value();
    s.timbre = selectedTimbre();
    return s;
}

// ---- wiring ----------------------------------------------------------------------------

void TfrmCW::connectHandlers()
{
    // Spin edits: OnChange and OnDblClick.
    auto onChange = [this](TSpinSliderEdit* spin, void (TfrmCW::*handler)()) {
        connect(spin, &TSpinSliderEdit::changed, this, handler);
    };
    auto onDblClick = [this](TSpinSliderEdit* spin, void (TfrmCW::*handler)()) {
        connect(spin, &TSpinSliderEdit::doubleClicked, this, handler);
    };
    // A check box's OnClick also runs when its state is set by the program;
    // a radio button's when it becomes selected.
    auto onCheck = [this](QCheckBox* box, void (TfrmCW::*handler)()) {
        connect(box, &QCheckBox::stateChanged, this, handler);
    };
    // Switching from one button to another toggles both. The one going off is ignored, so a switch
    // calls the handler of the new button once.
    auto onSelect = [this](QRadioButton* radio, void (TfrmCW::*handler)()) {
        connect(radio, &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on)
                (this->*handler)();
        });
    };

    onChange(spnBpm, &TfrmCW::spnBpmChange);
    onChange(spnWPM, &TfrmCW::spnWPMChange);
    onChange(spnDeltaWpM, &TfrmCW::spnDeltaWpMChange);
    onDblClick(spnBpm, &TfrmCW::spnBpmDblClick);
    onDblClick(spnWPM, &TfrmCW::spnBpmDblClick);
    onCheck(ckbDeltaTempo, &TfrmCW::ckbDeltaTempoClick);
    for (TSpinSliderEdit* rhythm : {spnRatio, spnStrLg, spnZA, spnWA})
        onChange(rhythm, &TfrmCW::spnRatioChange);
    onDblClick(spnRatio, &TfrmCW::spnRatioDblClick);
    onDblClick(spnStrLg, &TfrmCW::spnStrLgDblClick);
    onDblClick(spnZA, &TfrmCW::spnZADblClick);
    onDblClick(spnWA, &TfrmCW::spnWADblClick);
    connect(btnResetRhythm, &QPushButton::clicked, this, &TfrmCW::btnResetRhythmClick);
    onCheck(ckbLerngerecht, &TfrmCW::ckbLerngerechtClick);
    onSelect(rbtBpm, &TfrmCW::rbtWpmClick);
    onSelect(rbtWpm, &TfrmCW::rbtWpmClick);

    onChange(spnTon, &TfrmCW::spnTonChange);
    onDblClick(spnTon, &TfrmCW::spnTonDblClick);
    onCheck(ckbBlaster, &TfrmCW::ckbBlasterClick);
    connect(btnSBAdr, &QPushButton::clicked, this, &TfrmCW::btnSBAdrClick);
    connect(btnKlang, &QPushButton::clicked, this, &TfrmCW::btnKlangClick);
    onSelect(rbtSB0, &TfrmCW::rbtSB0Click);
    onSelect(rbtSB8, &TfrmCW::rbtSB0Click);
    onChange(spnAttack, &TfrmCW::spnAttackChange);
    onChange(spnRelease, &TfrmCW::spnReleaseChange);
    onChange(spnLautstaerke, &TfrmCW::spnLautstaerkeChange);
    onSelect(rbtTon1, &TfrmCW::rbtTon1Click);
    onSelect(rbtTon2, &TfrmCW::rbtTon2Click);
    onSelect(rbtTon3, &TfrmCW::rbtTon3Click);
    onSelect(rbtTon4, &TfrmCW::rbtTon4Click);

    onCheck(ckbUmlaute, &TfrmCW::ckbUmlauteClick);

    connect(btnExit, &QPushButton::clicked, this, &TfrmCW::btnExitClick);

    // Page change.
    connect(tabTabSet, &QTabBar::currentChanged, this, [this](int index) {
        tabTabSetChange(index);
        tabTabSetClick();
    });
    connect(nbkNotebook, &QStackedWidget::currentChanged, this, &TfrmCW::nbkNotebookPageChanged);
    connectPracticeHandlers();
    connectTextHandlers();
}
