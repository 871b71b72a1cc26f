// The band conditions on the main page: a label and a button in the free
// row of the rhythm box, the button showing which ready-made choice the
// conditions are, and the dialog it opens. The conditions are the window's
// until the next Start hands them to the run.

#include "app/TfrmCW.h"

#include "app/AccessibleControls.h"
#include "app/TfrmBand.h"
#include "controls/TSpinSliderEdit.h"

#include <QCheckBox>

#include <QLabel>
#include <QPushButton>

namespace {

enum : uint16_t {
    kBandLabelText = 1700,
    kBandButtonHint = 1701,   // a hint only: the caption is the choice
    kBandButtonNames = 1710,  // clean, quiet, busy, contest, own
};

} // namespace

void TfrmCW::createBandControls(QWidget* group)
{
    // The row under the word space, in the rhythm box's column of fields.
    btnBand = makeButton(group, "btnBand", 143, 145, 65, 26, 0);
    setTag(btnBand, kBandButtonHint, TextKind::HintOnly);
    lblBand = makeLabelRightAt(group, "lblBand", 139, 150, kBandLabelText);
    lblBand->setBuddy(btnBand);
    connect(btnBand, &QPushButton::clicked, this, &TfrmCW::btnBandClick);
    ShowBandState();
}

void TfrmCW::applyBandConditions(const BandConditions& conditions)
{
    bandConditions_ = conditions.clamped();
    ShowBandState();
}

TfrmBand* TfrmCW::bandDialog()
{
    if (!bandDialog_) {
        bandDialog_ = new TfrmBand([this](uint16_t n) { return LoadText(n); }, this);
        connect(bandDialog_, &QDialog::accepted, this, [this] { applyBandConditions(bandDialog_->conditions()); });
    }
    return bandDialog_;
}

void TfrmCW::btnBandClick()
{
    TfrmBand* dialog = bandDialog();
    dialog->retranslate();
    dialog->setConditions(bandConditions_);
    // Modal to the window, but without a loop of its own: a run that is
    // keying goes on while the dialog is open, and takes a change from its
    // next Start.
    dialog->open();
}

void TfrmCW::ShowBandState()
{
    const std::optional<BandPreset> preset = bandPresetOf(bandConditions_);
    const int index = preset ? int(*preset) : TfrmBand::kOwnIndex;
    btnBand->setText(LoadText(uint16_t(kBandButtonNames + index)));
    // The button's caption alone ("Busy") would not say what it is about.
    btnBand->setAccessibleName(spokenText(lblBand->text()) + u' ' + spokenText(btnBand->text()));
    if (bandDialog_)
        bandDialog_->retranslate();
}
