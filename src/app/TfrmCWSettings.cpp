#include "app/TfrmCWSettings.h"

#include "app/TfrmCW.h"
#include "controls/TSpinSliderEdit.h"
#include "platform/Cp1252.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <iterator>
#include <string_view>

namespace {

using F = SettingField;

// Which control each field is. The window's controls are public members;
// a field maps to the member, so the adapter follows whatever the window
// builds there.
template <class Control>
struct Binding {
    F field;
    Control* TfrmCW::*control;
};

constexpr Binding<TSpinSliderEdit> kSpins[] = {
    {F::spnBpm, &TfrmCW::spnBpm},
    {F::spnWPM, &TfrmCW::spnWPM},
    {F::spnDeltaBpm, &TfrmCW::spnDeltaBpm},
    {F::spnDeltaSek, &TfrmCW::spnDeltaSek},
    {F::spnTon, &TfrmCW::spnTon},
    {F::spnLekt, &TfrmCW::spnLekt},
    {F::spnAnteil, &TfrmCW::spnAnteil},
    {F::spnGruppenZahl, &TfrmCW::spnGruppenZahl},
    {F::spnRatio, &TfrmCW::spnRatio},
    {F::spnStrLg, &TfrmCW::spnStrLg},
    {F::spnZA, &TfrmCW::spnZA},
    {F::spnWA, &TfrmCW::spnWA},
    {F::spnZoomOszi, &TfrmCW::spnZoomOszi},
    {F::spnZoomSkala, &TfrmCW::spnZoomSkala},
    {F::spnSkala, &TfrmCW::spnSkala},
    {F::spnAttack, &TfrmCW::spnAttack},
    {F::spnRelease, &TfrmCW::spnRelease},
    {F::spnLautstaerke, &TfrmCW::spnLautstaerke},
};

constexpr Binding<QCheckBox> kCheckBoxes[] = {
    {F::ckbDeltaTempo, &TfrmCW::ckbDeltaTempo},
    {F::ckbUmlaute, &TfrmCW::ckbUmlaute},
    {F::ckbFilter, &TfrmCW::ckbFilter},
    {F::ckbMitlesen, &TfrmCW::ckbMitlesen},
    {F::ckbLerngerecht, &TfrmCW::ckbLerngerecht},
    {F::ckbBu1, &TfrmCW::ckbBu1},
    {F::ckbUml1, &TfrmCW::ckbUml1},
    {F::ckbZi1, &TfrmCW::ckbZi1},
    {F::ckbSatzZ1, &TfrmCW::ckbSatzZ1},
    {F::ckbSonder1, &TfrmCW::ckbSonder1},
    {F::ckbBu2, &TfrmCW::ckbBu2},
    {F::ckbUml2, &TfrmCW::ckbUml2},
    {F::ckbZi2, &TfrmCW::ckbZi2},
    {F::ckbSatzZ2, &TfrmCW::ckbSatzZ2},
    {F::ckbSonder2, &TfrmCW::ckbSonder2},
    {F::ckbOszi, &TfrmCW::ckbOszi},
    {F::ckbSkala, &TfrmCW::ckbSkala},
    {F::ckbSaveOnExit, &TfrmCW::ckbSaveOnExit},
    {F::ckbHint, &TfrmCW::ckbHint},
    {F::ckbFilterSort, &TfrmCW::ckbFilterSort},
    {F::ckbBlaster, &TfrmCW::ckbBlaster},
};

constexpr Binding<QRadioButton> kRadioButtons[] = {
    {F::rbtGruppen, &TfrmCW::rbtGruppen},
    {F::rbtGrpEinfach, &TfrmCW::rbtGrpEinfach},
    {F::rbtPseudorufzeichen, &TfrmCW::rbtPseudorufzeichen},
    {F::rbtKlartext, &TfrmCW::rbtKlartext},
    {F::rbtDatei, &TfrmCW::rbtDatei},
    {F::rbtNormal, &TfrmCW::rbtNormal},
    {F::rbtZufallsKlartext, &TfrmCW::rbtZufallsKlartext},
    {F::rbtAlle, &TfrmCW::rbtAlle},
    {F::rbtLektBis, &TfrmCW::rbtLektBis},
    {F::rbtLektNeu, &TfrmCW::rbtLektNeu},
    {F::rbtMenge1, &TfrmCW::rbtMenge1},
    {F::rbtMenge2, &TfrmCW::rbtMenge2},
    {F::rbtGetrennt, &TfrmCW::rbtGetrennt},
    {F::rbtGemischt, &TfrmCW::rbtGemischt},
    {F::rbtTon1, &TfrmCW::rbtTon1},
    {F::rbtTon2, &TfrmCW::rbtTon2},
    {F::rbtTon3, &TfrmCW::rbtTon3},
    {F::rbtTon4, &TfrmCW::rbtTon4},
    {F::rbtWpm, &TfrmCW::rbtWpm},
    {F::rbtBpm, &TfrmCW::rbtBpm},
};

constexpr Binding<QComboBox> kComboBoxes[] = {
    {F::cmbBu, &TfrmCW::cmbBu},
    {F::cmbUml, &TfrmCW::cmbUml},
    {F::cmbZi, &TfrmCW::cmbZi},
    {F::cmbSatzZ, &TfrmCW::cmbSatzZ},
    {F::cmbSonderZ, &TfrmCW::cmbSonderZ},
};

// Handled one by one below: WindowMax, lblE, spnSkalaMaxValue,
// languageOffset, oplBase.
constexpr size_t kOwnFields = 5;
static_assert(std::size(kSpins) + std::size(kCheckBoxes) + std::size(kRadioButtons) + std::size(kComboBoxes)
                      + kOwnFields
                  == size_t(kSettingFieldCount),
              "every field of the key table maps to something of the window");

template <class Control, size_t N>
Control* bound(const Binding<Control> (&bindings)[N], TfrmCW& w, F field)
{
    for (const Binding<Control>& b : bindings) {
        if (b.field == field)
            return w.*(b.control);
    }
    return nullptr;
}

void applyCheckState(QCheckBox* box, int32_t value)
{
    // Setting the state runs the box's click handler when it changes, as in
    // the designed window; a value that is not a state leaves the box alone.
    switch (value) {
    case 0: box->setCheckState(Qt::Unchecked); break;
    case 1: box->setCheckState(Qt::Checked); break;
    case 2: box->setCheckState(Qt::PartiallyChecked); break;
    default: break;
    }
}

void clearSilently(QRadioButton* radio)
{
    // The checked button of an exclusive group refuses to be unchecked, and
    // an unchecked radio button runs no click handler: lift the exclusivity
    // and the signals for this one change. The group then has no selected
    // button until another one is set.
    QButtonGroup* group = radio->group();
    const bool groupExclusive = group && group->exclusive();
    const bool autoExclusive = radio->autoExclusive();
    const QSignalBlocker blockRadio(radio);
    const QSignalBlocker blockGroup(group);
    if (groupExclusive)
        group->setExclusive(false);
    radio->setAutoExclusive(false);
    radio->setChecked(false);
    radio->setAutoExclusive(autoExclusive);
    if (groupExclusive)
        group->setExclusive(true);
}

void applyRadio(QRadioButton* radio, int32_t value)
{
    if (value != 0) {
        // Selecting runs the click handler; a button already selected stays
        // as it is, without one.
        if (!radio->isChecked())
            radio->setChecked(true);
    } else if (radio->isChecked()) {
        clearSilently(radio);
    }
}

LessonTable::Cell tableCell(LessonCell cell)
{
    switch (cell) {
    case LessonCell::Letters: return LessonTable::Letters;
    case LessonCell::Digits: return LessonTable::Digits;
    case LessonCell::Signs: return LessonTable::Signs;
    }
    return LessonTable::Letters;
}

bool validLesson(int lesson)
{
    return lesson >= 1 && lesson <= LessonTable::kLessons;
}

} // namespace

void TfrmCWSettings::setNumber(SettingField field, int32_t value)
{
    if (field == F::spnWPM) {
        // The WpM twin of the stored speed only mirrors it here. Its change
        // handler would write five times its value back into the speed and
        // turn a stored 123 BpM into 125; in WpM mode the switch of the speed
        // unit still rounds the speed to whole WpM, as it does at run time.
        const QSignalBlocker quiet(w_.spnWPM);
        w_.spnWPM->setValue(value);
        return;
    }
    if (TSpinSliderEdit* spin = bound(kSpins, w_, field)) {
        spin->setValue(value);   // limited to the range; its change handler runs
        return;
    }
    if (QCheckBox* box = bound(kCheckBoxes, w_, field)) {
        applyCheckState(box, value);
        return;
    }
    if (QRadioButton* radio = bound(kRadioButtons, w_, field)) {
        applyRadio(radio, value);
        return;
    }
    switch (field) {
    case F::WindowMax:
        // Read before the window is shown; the frame shows it maximised or
        // in its designed size from this. A window already on screen
        // changes state at once.
        w_.startMaximised = value != 0;
        if (w_.isVisible()) {
            const Qt::WindowStates state = w_.windowState();
            w_.setWindowState(value != 0 ? state | Qt::WindowMaximized : state & ~Qt::WindowMaximized);
        }
        break;
    case F::lblE:
        w_.lblE->setVisible(value != 0);
        break;
    case F::spnSkalaMaxValue:
        w_.spnSkala->setMaxValue(value);
        break;
    case F::languageOffset:
        w_.texts.languageOffset = uint16_t(value);
        break;
    case F::oplBase:
        w_.engine().tone.oplBase = uint16_t(value);
        w_.btnSBAdr->setText(QString::fromStdString(ToneOutput::AddressText(w_.engine().tone.oplBase)));
        break;
    default:
        break;
    }
}

void TfrmCWSettings::setText(SettingField field, const QString& text)
{
    QComboBox* combo = bound(kComboBoxes, w_, field);
    if (!combo)
        return;
    // Offered again in the drop-down list, once.
    if (combo->findText(text) < 0)
        combo->addItem(text);
    combo->setEditText(text);
}

void TfrmCWSettings::setLessonCell(int lesson, LessonCell cell, const QString& text)
{
    if (validLesson(lesson))
        w_.lessonTable.setCell(lesson, tableCell(cell), cp1252::encodeToString(text));
}

void TfrmCWSettings::synthAddressRead(bool saved)
{
    w_.settleCardAddress(saved);
}

int32_t TfrmCWSettings::number(SettingField field) const
{
    if (TSpinSliderEdit* spin = bound(kSpins, w_, field))
        return spin->Value();
    if (QCheckBox* box = bound(kCheckBoxes, w_, field)) {
        switch (box->checkState()) {
        case Qt::Unchecked: return 0;
        case Qt::Checked: return 1;
        case Qt::PartiallyChecked: return 2;
        }
        return 0;
    }
    if (QRadioButton* radio = bound(kRadioButtons, w_, field))
        return radio->isChecked() ? 1 : 0;
    switch (field) {
    case F::WindowMax:
        // What the window is now once it is on screen; before, what it will be.
        return (w_.isVisible() ? w_.isMaximized() : w_.startMaximised) ? 1 : 0;
    case F::lblE:
        // Shown as far as the window is concerned, whether or not its page is.
        return w_.lblE->isHidden() ? 0 : 1;
    case F::spnSkalaMaxValue:
        return w_.spnSkala->MaxValue();
    case F::languageOffset:
        return w_.texts.languageOffset;
    case F::oplBase:
        return w_.engine().tone.oplBase;
    default:
        return 0;
    }
}

QString TfrmCWSettings::text(SettingField field) const
{
    const QComboBox* combo = bound(kComboBoxes, w_, field);
    return combo ? combo->currentText() : QString();
}

QString TfrmCWSettings::lessonCell(int lesson, LessonCell cell) const
{
    return validLesson(lesson) ? cp1252::decode(std::string_view(w_.lessonTable.cell(lesson, tableCell(cell)))) : QString();
}

void TfrmCWSettings::readAddedSections(const IniFile& ini)
{
    w_.readCopySettings(ini);
    w_.readKeyInputSection(ini);
    w_.applyRendererSettings(readRendererSettings(ini));
    w_.applyBandConditions(readBandConditions(ini));
}

void TfrmCWSettings::writeAddedSections(IniFile& ini) const
{
    w_.writeCopySettings(ini);
    writeRendererSettings(ini, w_.rendererSettings());
    // What the band does to the sound, beside how the sound is made.
    writeBandConditions(ini, w_.bandConditions());
    w_.writeKeyInputSection(ini);
}
