/*
 * Builds a dialog in which a list of ready-made band conditions and five switches with their level
 * fields stay in step. Data runs both ways: setConditions() writes a BandConditions into the
 * controls and conditions() reads one back. A change to a switch or field ends in fieldsChanged(),
 * which greys the fields and works out anew which list entry matches. A choice from the list goes
 * through setConditions() and so reaches the same place. The rows_ table drives the layout, the
 * greying and the texts, so it must be filled before any of them runs.
 */
#include "app/TfrmBand.h"

#include "app/AccessibleControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// Text numbers are computed from these bases. Within a row, the caption is the base and field k
// takes base + 1 + k, so kQrmText gives 1750 for the switch, 1751 and 1752 for its fields. Adding
// kHint gives the tooltip, 21752 for the last; the sums must stay within uint16_t.
enum : uint16_t {
    kTitleText = 1720,
    kPresetText = 1721,
    kPresetNames = 1722,   // clean, quiet, busy, contest, own
    kNoiseText = 1730,     // each switch: its caption, then its fields' labels
    kFadingText = 1740,
    kQrmText = 1750,
    kQrnText = 1760,
    kFlutterText = 1770,
    kCancelText = 4444,    // the Cancel of the small dialogs
    kHint = 20000,
};

// A label's text as part of a spoken name: without its closing colon.
QString spokenLabel(const QString& text)
{
    // The colon is looked for after spokenText() has run, so it is the end of the spoken form that
    // counts; at most one colon goes.
    QString spoken = spokenText(text);
    if (spoken.endsWith(u':'))
        spoken.chop(1);
    return spoken;
}

// A null `unit` leaves the field without a suffix, as for a plain count.
QSpinBox* levelField(QWidget* parent, const char* name, int lowest, int highest, const char* unit)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(lowest, highest);
    if (unit)
        spin->setSuffix(QLatin1String(unit));
    return spin;
}

} // namespace

// `loadText` is kept and called again at each retranslate(), so whatever it refers to must outlive
// the dialog.
TfrmBand::TfrmBand(const std::function<QString(uint16_t)>& loadText, QWidget* parent)
    : QDialog(parent), loadText_(loadText)
{
    setObjectName(QStringLiteral("frmBand"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);

    cmbPreset = new QComboBox(this);
    cmbPreset->setObjectName(QStringLiteral("cmbPreset"));
    // The entries start empty because retranslate() words them; only their number matters here,
    // one for each preset plus "own".
    for (int i = 0; i <= kOwnIndex; ++i)
        cmbPreset->addItem(QString());
    // "Own" only says that the fields match none of the others: it is shown,
    // never chosen.
    if (auto* model = qobject_cast<QStandardItemModel*>(cmbPreset->model()))
        model->item(kOwnIndex)->setEnabled(false);
    lblPreset_ = new QLabel(this);
    lblPreset_->setBuddy(cmbPreset);
    grid->addWidget(lblPreset_, 0, 0);
    grid->addWidget(cmbPreset, 0, 1, 1, 4);

    using B = BandConditions;
    ckbNoise = new QCheckBox(this);
    spnSnr = levelField(this, "spnSnr", B::kMinSnrDb, B::kMaxSnrDb, " dB");
    spnBandwidth = levelField(this, "spnBandwidth", B::kMinBandwidthHz, B::kMaxBandwidthHz, " Hz");
    // The arrows move by 50 Hz, but a typed value in between is still accepted.
    spnBandwidth->setSingleStep(50);
    ckbFading = new QCheckBox(this);
    spnFadeDepth = levelField(this, "spnFadeDepth", B::kMinFadeDepthDb, B::kMaxFadeDepthDb, " dB");
    spnFadePeriod = levelField(this, "spnFadePeriod", B::kMinFadePeriodS, B::kMaxFadePeriodS, " s");
    ckbQrm = new QCheckBox(this);
    spnQrmStations = levelField(this, "spnQrmStations", B::kMinQrmStations, B::kMaxQrmStations, nullptr);
    spnQrmLevel = levelField(this, "spnQrmLevel", B::kMinQrmLevelDb, B::kMaxQrmLevelDb, " dB");
    ckbQrn = new QCheckBox(this);
    spnQrnRate = levelField(this, "spnQrnRate", B::kMinQrnPerMinute, B::kMaxQrnPerMinute, " /min");
    spnQrnLevel = levelField(this, "spnQrnLevel", B::kMinQrnLevelDb, B::kMaxQrnLevelDb, " dB");
    ckbFlutter = new QCheckBox(this);
    spnFlutter = levelField(this, "spnFlutter", B::kMinFlutterHz, B::kMaxFlutterHz, " Hz");
    ckbNoise->setObjectName(QStringLiteral("ckbNoise"));
    ckbFading->setObjectName(QStringLiteral("ckbFading"));
    ckbQrm->setObjectName(QStringLiteral("ckbQrm"));
    ckbQrn->setObjectName(QStringLiteral("ckbQrn"));
    ckbFlutter->setObjectName(QStringLiteral("ckbFlutter"));

    // Flutter has a single level, so its second field is null, and each loop over the fields has
    // to test for that. The labels are null until the loop below makes them.
    rows_ = {{{ckbNoise, kNoiseText, {spnSnr, spnBandwidth}, {}},
              {ckbFading, kFadingText, {spnFadeDepth, spnFadePeriod}, {}},
              {ckbQrm, kQrmText, {spnQrmStations, spnQrmLevel}, {}},
              {ckbQrn, kQrnText, {spnQrnRate, spnQrnLevel}, {}},
              {ckbFlutter, kFlutterText, {spnFlutter, nullptr}, {}}}};
    // One row a switch: the switch, then its fields, each after its label.
    // The tab order is the order of creation: down the rows, across each.
    int line = 1;
    for (Row& row : rows_) {
        grid->addWidget(row.onOff, line, 0);
        for (size_t k = 0; k < row.fields.size(); ++k) {
            if (!row.fields[k])
                continue;
            row.labels[k] = new QLabel(this);
            row.labels[k]->setBuddy(row.fields[k]);
            row.labels[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Field 0 takes columns 1 and 2, field 1 columns 3 and 4, which is why the preset list
            // above spans four columns.
            grid->addWidget(row.labels[k], line, int(1 + 2 * k));
            grid->addWidget(row.fields[k], line, int(2 + 2 * k));
            connect(row.fields[k], &QSpinBox::valueChanged, this, &TfrmBand::fieldsChanged);
        }
        connect(row.onOff, &QCheckBox::toggled, this, &TfrmBand::fieldsChanged);
        ++line;
    }
    grid->setColumnMinimumWidth(0, 180);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnOk = buttons->button(QDialogButtonBox::Ok);
    btnCancel = buttons->button(QDialogButtonBox::Cancel);
    // Neither button touches the fields: after Cancel they still hold the edits, so a caller that
    // reuses the dialog must call setConditions() before showing it again.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Qt sends activated only for a user's choice, so fieldsChanged() can set the list's index
    // without the fields being filled again.
    connect(cmbPreset, &QComboBox::activated, this, &TfrmBand::presetChosen);
    retranslate();
    // This comes last because it runs fieldsChanged(), which needs the rows, their labels and the
    // list to exist.
    setConditions(BandConditions{});
}

void TfrmBand::setConditions(const BandConditions& conditions)
{
    const BandConditions c = conditions.clamped();
    // Each setter below may signal a change. Without this mark fieldsChanged() would run on
    // half-filled fields and match a mixture of old and new values.
    filling_ = true;
    ckbNoise->setChecked(c.noise);
    spnSnr->setValue(c.snrDb);
    spnBandwidth->setValue(c.bandwidthHz);
    ckbFading->setChecked(c.fading);
    spnFadeDepth->setValue(c.fadeDepthDb);
    spnFadePeriod->setValue(c.fadePeriodS);
    ckbQrm->setChecked(c.qrm);
    spnQrmStations->setValue(c.qrmStations);
    spnQrmLevel->setValue(c.qrmLevelDb);
    ckbQrn->setChecked(c.qrn);
    spnQrnRate->setValue(c.qrnPerMinute);
    spnQrnLevel->setValue(c.qrnLevelDb);
    ckbFlutter->setChecked(c.flutter);
    spnFlutter->setValue(c.flutterHz);
    filling_ = false;
    // Called directly because the signals were ignored, and because controls that already held
    // these values send none.
    fieldsChanged();
}

// Levels are read even where their switch is off, so they survive a round trip through
// setConditions(). A new member of BandConditions must be added to both methods, or the dialog
// resets it to its default.
BandConditions TfrmBand::conditions() const
{
    BandConditions c;
    c.noise = ckbNoise->isChecked();
    c.snrDb = spnSnr->value();
    c.bandwidthHz = spnBandwidth->value();
    c.fading = ckbFading->isChecked();
    c.fadeDepthDb = spnFadeDepth->value();
    c.fadePeriodS = spnFadePeriod->value();
    c.qrm = ckbQrm->isChecked();
    c.qrmStations = spnQrmStations->value();
    c.qrmLevelDb = spnQrmLevel->value();
    c.qrn = ckbQrn->isChecked();
    c.qrnPerMinute = spnQrnRate->value();
    c.qrnLevelDb = spnQrnLevel->value();
    c.flutter = ckbFlutter->isChecked();
    c.flutterHz = spnFlutter->value();
    return c;
}

void TfrmBand::presetChosen(int index)
{
    // The "own" entry has the index kBandPresetCount and falls outside this test, as does -1 for
    // no entry; the fields then stay as they are.
    if (index >= 0 && index < kBandPresetCount)
        setConditions(bandPreset(BandPreset(index)));
}

void TfrmBand::fieldsChanged()
{
    if (filling_)
        return;
    // A switch that is off leaves its levels as they are, greyed.
    for (const Row& row : rows_)
        for (size_t k = 0; k < row.fields.size(); ++k)
            if (row.fields[k]) {
                row.fields[k]->setEnabled(row.onOff->isChecked());
                row.labels[k]->setEnabled(row.onOff->isChecked());
            }
    const std::optional<BandPreset> preset = bandPresetOf(conditions());
    const QSignalBlocker quiet(cmbPreset);
    // A preset's enum value is also its place in the list and its offset from kPresetNames, so the
    // three orders must agree.
    cmbPreset->setCurrentIndex(preset ? int(*preset) : kOwnIndex);
}

void TfrmBand::retranslate()
{
    setWindowTitle(loadText_(kTitleText));
    lblPreset_->setText(loadText_(kPresetText));
    cmbPreset->setToolTip(loadText_(kPresetText + kHint));
    cmbPreset->setAccessibleName(spokenLabel(loadText_(kPresetText)));
    for (int i = 0; i <= kOwnIndex; ++i)
        cmbPreset->setItemText(i, loadText_(uint16_t(kPresetNames + i)));
    for (const Row& row : rows_) {
        row.onOff->setText(loadText_(row.text));
        row.onOff->setToolTip(loadText_(uint16_t(row.text + kHint)));
        for (size_t k = 0; k < row.fields.size(); ++k) {
            if (!row.fields[k])
                continue;
            const uint16_t n = uint16_t(row.text + 1 + k);
            row.labels[k]->setText(loadText_(n));
            row.fields[k]->setToolTip(loadText_(uint16_t(n + kHint)));
            // Two rows have a field called "Level": the switch says whose.
            row.fields[k]->setAccessibleName(spokenText(loadText_(row.text)) + QStringLiteral(": ")
                                             + spokenLabel(loadText_(n)));
        }
    }
    // Only Cancel is worded here; OK keeps the text the button box gave it.
    btnCancel->setText(loadText_(kCancelText));
}
