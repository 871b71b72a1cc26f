/*
 * Offers the choice of FM emulator and of soft edges for the speaker sound. The constructor fills
 * the widgets from the given settings, and settings() turns them back into a value for the caller;
 * nothing is applied here. Soft edges are one number in the settings, where 0 means off, but two
 * widgets in the dialog, a check box and a length.
 */
#include "app/TfrmSoundEngine.h"

#include "app/AccessibleControls.h"
#include "platform/audio/SpeakerVoice.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

enum : uint16_t {
    kTitle = 5331,
    kFmGroup = 5332,
    kWoody = 5333,
    kNuked = 5334,
    kSpeakerGroup = 5335,
    kSoftEdges = 5336,
    kRamp = 5337,
    kCancel = 4444,
    // Added to a label's number to get its tooltip: 5333 has its hint at 25333.
    kHint = 20000,
};

} // namespace

TfrmSoundEngine::TfrmSoundEngine(const RendererSettings& settings, const std::function<QString(uint16_t)>& loadText,
                                 QWidget* parent)
    : QDialog(parent), settings_(settings)
{
    setObjectName(QStringLiteral("frmSoundEngine"));
    setWindowTitle(loadText(kTitle));
    auto* column = new QVBoxLayout(this);

    auto* fm = new QGroupBox(loadText(kFmGroup), this);
    fm->setObjectName(QStringLiteral("gpbFmEmulator"));
    auto* fmColumn = new QVBoxLayout(fm);
    // Both buttons share the group box as parent, which makes them exclude each other without a
    // button group.
    auto radio = [&](const char* name, uint16_t text) {
        auto* r = new QRadioButton(loadText(text), fm);
        r->setObjectName(QLatin1String(name));
        r->setToolTip(loadText(uint16_t(text + kHint)));
        fmColumn->addWidget(r);
        return r;
    };
    rbtWoody = radio("rbtWoody", kWoody);
    rbtNuked = radio("rbtNuked", kNuked);
    (settings.fmCore == FmCore::Nuked ? rbtNuked : rbtWoody)->setChecked(true);
    column->addWidget(fm);

    auto* speaker = new QGroupBox(loadText(kSpeakerGroup), this);
    speaker->setObjectName(QStringLiteral("gpbSpeakerEdges"));
    auto* form = new QFormLayout(speaker);
    ckbSoftEdges = new QCheckBox(loadText(kSoftEdges), speaker);
    ckbSoftEdges->setObjectName(QStringLiteral("ckbSoftEdges"));
    ckbSoftEdges->setToolTip(loadText(uint16_t(kSoftEdges + kHint)));
    ckbSoftEdges->setChecked(settings.softEdgesMs > 0);
    form->addRow(ckbSoftEdges);
    spnRampMs = new QSpinBox(speaker);
    spnRampMs->setObjectName(QStringLiteral("spnRampMs"));
    // The range is set before the value, because a spin box cuts a value to the range it has at
    // that moment.
    spnRampMs->setRange(SpeakerVoice::kMinSoftEdgeMs, SpeakerVoice::kMaxSoftEdgeMs);
    // Off, the field shows the length the edges get when switched on.
    spnRampMs->setValue(settings.softEdgesMs > 0 ? clampSoftEdgesMs(settings.softEdgesMs)
                                                 : RendererSettings::kDefaultSoftEdgesMs);
    spnRampMs->setToolTip(loadText(uint16_t(kRamp + kHint)));
    // The connection below reports only later changes, so the starting state is set here.
    spnRampMs->setEnabled(ckbSoftEdges->isChecked());
    auto* rampLabel = new QLabel(loadText(kRamp), speaker);
    rampLabel->setBuddy(spnRampMs);
    spnRampMs->setAccessibleName(spokenText(rampLabel->text()));
    form->addRow(rampLabel, spnRampMs);
    connect(ckbSoftEdges, &QCheckBox::toggled, spnRampMs, &QWidget::setEnabled);
    column->addWidget(speaker);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(loadText(kCancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

// The spin box counts only while the box is ticked. Unticked, 0 is returned and the chosen length
// is not kept, so a dialog opened with that result shows the default length again.
RendererSettings TfrmSoundEngine::settings() const
{
    // The copy carries over the settings this dialog has no widgets for.
    RendererSettings s = settings_;
    s.fmCore = rbtNuked->isChecked() ? FmCore::Nuked : FmCore::Woody;
    s.softEdgesMs = ckbSoftEdges->isChecked() ? spnRampMs->value() : 0;
    return s;
}
