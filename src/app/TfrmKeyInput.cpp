/*
 * Lets the user choose how the Morse key is connected: a keyboard key, a serial line, or a paddle
 * on keyboard, mouse or adapter. The constructor fills every field from the given settings and
 * then ties them to one check that decides whether Ok can be pressed. The caller reads the result
 * through settings(), which overlays the fields on the original values. Learning runs beside this:
 * learn starts a note source, and noteHeard takes the notes for the dit and dah levers in turn and
 * then stops listening.
 */
#include "app/TfrmKeyInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QHBoxLayout>
#include <QSerialPortInfo>
#include <QSpinBox>

#include "platform/keyinput/MidiKeyInput.h"

namespace {

// The keyer modes in the order the dialog offers them (texts 4451..4455).
constexpr KeyerMode kKeyerModes[] = {KeyerMode::IambicA, KeyerMode::IambicB, KeyerMode::Ultimatic, KeyerMode::Bug,
                                     KeyerMode::SingleLever};

// Listens to every MIDI adapter beside the key's own client, for notes only.
class AdapterNotes final : public MidiNoteSource, private KeyInputReceiver {
public:
    // The clock may stand still at 0, since keyChanged below ignores key events and their times;
    // only the note listener matters here.
    AdapterNotes() : midi_([] { return TimeMs(0); }) {}
    // Closes the input while the callback and the context object it uses still exist.
    ~AdapterNotes() override { midi_.close(); }

    bool start(std::function<void(int)> onNote, QString& reason) override
    {
        onNote_ = std::move(onNote);
        // The listener does not run onNote_ itself but queues the call to the thread context_
        // belongs to, which is the one that created this object. There it may touch widgets. Qt
        // discards queued calls whose context object has been destroyed, so a note still waiting
        // then is dropped.
        QPointer<QObject> context = &context_;
        midi_.setNoteListener([context, this](int note) {
            QMetaObject::invokeMethod(
                context, [this, note] { onNote_(note); }, Qt::QueuedConnection);
        });
        std::string why;
        // The listener is set before opening, so the first note is not missed. On failure the
        // reason is handed back for the dialog to show.
        if (midi_.open(*this, why))
            return true;
        reason = QString::fromStdString(why);
        return false;
    }

private:
    void keyChanged(bool, TimeMs) override {}
    void deviceLost(const std::string&) override {}

    QObject context_;
    std::function<void(int)> onNote_;
    MidiKeyInput midi_;
};

} // namespace

// Learning listens to the real MIDI adapters unless setMidiNoteSourceFactory puts in another
// source. The factory is called on each press of the learn button, so it can be replaced after
// construction.
TfrmKeyInput::TfrmKeyInput(const KeyInputSettings& settings, const std::function<QString(uint16_t)>& loadText,
                           const QStringList& ports, QWidget* parent)
    : QDialog(parent), settings_(settings), loadText_(loadText),
      noteSources_([] { return std::make_unique<AdapterNotes>(); })
{
    setObjectName(QStringLiteral("frmKeyInput"));
    setWindowTitle(loadText(4440));
    auto* form = new QFormLayout(this);

    cmbKey = new QComboBox(this);
    cmbKey->setObjectName(QStringLiteral("cmbKey"));
    cmbKey->setEditable(true);
    cmbKey->addItems({QStringLiteral("Ctrl"), QStringLiteral("Shift"), QStringLiteral("Alt"), QStringLiteral("Space"),
                      QStringLiteral("Ins"), QStringLiteral("Pause"), QStringLiteral("F12")});
    // In an editable box this sets the text even if it is not in the list, so a stored key outside
    // these seven is still shown and kept.
    cmbKey->setCurrentText(settings.keyboardKey);
    cmbKey->setToolTip(loadText(24441));
    auto* keyLabel = new QLabel(loadText(4441), this);
    keyLabel->setBuddy(cmbKey);
    form->addRow(keyLabel, cmbKey);

    cmbPort = new QComboBox(this);
    cmbPort->setObjectName(QStringLiteral("cmbPort"));
    cmbPort->setEditable(true);
    cmbPort->addItems(ports);
    // A stored port that is not plugged in now also stays visible, and settings() returns it
    // unchanged.
    cmbPort->setCurrentText(settings.serialPort);
    cmbPort->setToolTip(loadText(24442));
    cmbPort->setMinimumContentsLength(18);
    auto* portLabel = new QLabel(loadText(4442), this);
    portLabel->setBuddy(cmbPort);
    form->addRow(portLabel, cmbPort);

    cmbLine = new QComboBox(this);
    cmbLine->setObjectName(QStringLiteral("cmbLine"));
    for (ModemLine line : {ModemLine::Cts, ModemLine::Dsr, ModemLine::Dcd})
        cmbLine->addItem(modemLineName(line));
    // This box is not editable, so the text only selects a matching entry; with no match the first
    // line remains chosen.
    cmbLine->setCurrentText(modemLineName(settings.serialLine));
    cmbLine->setToolTip(loadText(24443));
    auto* lineLabel = new QLabel(loadText(4443), this);
    lineLabel->setBuddy(cmbLine);
    form->addRow(lineLabel, cmbLine);

    // The paddle: the keyboard's two lever keys, the mouse, the keyer.
    auto* paddle = new QGroupBox(loadText(4445), this);
    paddle->setObjectName(QStringLiteral("gpbPaddle"));
    auto* paddleForm = new QFormLayout(paddle);
    ckbPaddleKeyboard = new QCheckBox(loadText(4446), paddle);
    ckbPaddleKeyboard->setObjectName(QStringLiteral("ckbPaddleKeyboard"));
    ckbPaddleKeyboard->setChecked(settings.keyboardPaddle);
    ckbPaddleKeyboard->setToolTip(loadText(24446));
    paddleForm->addRow(ckbPaddleKeyboard);
    // Builds one labelled key box. Tooltips are numbered 20000 above their label, so label 4447
    // has its tooltip at 24447.
    auto leverKey = [&](const char* name, const QString& current, uint16_t text) {
        auto* combo = new QComboBox(paddle);
        combo->setObjectName(QLatin1String(name));
        combo->setEditable(true);
        combo->addItems(KeyboardKeyInput::leverKeyNames());
        combo->setCurrentText(current);
        combo->setToolTip(loadText(uint16_t(text + 20000)));
        auto* label = new QLabel(loadText(text), paddle);
        label->setBuddy(combo);
        paddleForm->addRow(label, combo);
        return combo;
    };
    cmbDitKey = leverKey("cmbDitKey", settings.ditKey, 4447);
    cmbDahKey = leverKey("cmbDahKey", settings.dahKey, 4448);
    ckbPaddleMouse = new QCheckBox(loadText(4449), paddle);
    ckbPaddleMouse->setObjectName(QStringLiteral("ckbPaddleMouse"));
    ckbPaddleMouse->setChecked(settings.mousePaddle);
    ckbPaddleMouse->setToolTip(loadText(24449));
    paddleForm->addRow(ckbPaddleMouse);
    cmbKeyerMode = new QComboBox(paddle);
    cmbKeyerMode->setObjectName(QStringLiteral("cmbKeyerMode"));
    for (int i = 0; i < 5; ++i)
        cmbKeyerMode->addItem(loadText(uint16_t(4451 + i)), int(kKeyerModes[i]));
    // findData gives -1 for a mode that is not offered, which the maximum turns into 0, the first
    // entry. The entries carry the mode itself as data, so settings() does not depend on their
    // order.
    cmbKeyerMode->setCurrentIndex(std::max(0, cmbKeyerMode->findData(int(settings.keyerMode))));
    cmbKeyerMode->setToolTip(loadText(24450));
    auto* modeLabel = new QLabel(loadText(4450), paddle);
    modeLabel->setBuddy(cmbKeyerMode);
    paddleForm->addRow(modeLabel, cmbKeyerMode);
    ckbSwapLevers = new QCheckBox(loadText(4456), paddle);
    ckbSwapLevers->setObjectName(QStringLiteral("ckbSwapLevers"));
    ckbSwapLevers->setChecked(settings.swapLevers);
    ckbSwapLevers->setToolTip(loadText(24456));
    paddleForm->addRow(ckbSwapLevers);
    ckbPaddleAdapter = new QCheckBox(loadText(4457), paddle);
    ckbPaddleAdapter->setObjectName(QStringLiteral("ckbPaddleAdapter"));
    ckbPaddleAdapter->setChecked(settings.adapterPaddle);
    ckbPaddleAdapter->setToolTip(loadText(24457));
    paddleForm->addRow(ckbPaddleAdapter);
    // Two fields side by side: the dit lever's, then the dah lever's.
    auto pair = [&](QWidget* dit, QWidget* dah, uint16_t text) {
        auto* row = new QHBoxLayout;
        row->addWidget(dit);
        row->addWidget(dah);
        dit->setToolTip(loadText(uint16_t(text + 20000)));
        dah->setToolTip(loadText(uint16_t(text + 20000)));
        auto* label = new QLabel(loadText(text), paddle);
        label->setBuddy(dit);
        paddleForm->addRow(label, row);
    };
    // The range is that of MIDI note numbers, 0 to 127; a stored value outside it is pulled to the
    // nearer end.
    auto note = [&](const char* name, int value) {
        auto* spin = new QSpinBox(paddle);
        spin->setObjectName(QLatin1String(name));
        spin->setRange(0, 127);
        spin->setValue(value);
        return spin;
    };
    spnDitNote = note("spnDitNote", settings.midiDitNote);
    spnDahNote = note("spnDahNote", settings.midiDahNote);
    pair(spnDitNote, spnDahNote, 4458);
    btnLearn = new QPushButton(loadText(4460), paddle);
    btnLearn->setObjectName(QStringLiteral("btnLearn"));
    btnLearn->setToolTip(loadText(24460));
    lblLearn = new QLabel(paddle);
    lblLearn->setObjectName(QStringLiteral("lblLearn"));
    lblLearn->setWordWrap(true);
    auto* learnRow = new QHBoxLayout;
    learnRow->addWidget(btnLearn);
    learnRow->addWidget(lblLearn, 1);
    paddleForm->addRow(QString(), learnRow);
    connect(btnLearn, &QPushButton::clicked, this, &TfrmKeyInput::learn);
    // The levers may also use Ri, which the straight key's box above does not offer.
    auto line = [&](const char* name, ModemLine value) {
        auto* combo = new QComboBox(paddle);
        combo->setObjectName(QLatin1String(name));
        for (ModemLine l : {ModemLine::Cts, ModemLine::Dsr, ModemLine::Dcd, ModemLine::Ri})
            combo->addItem(modemLineName(l));
        combo->setCurrentText(modemLineName(value));
        return combo;
    };
    cmbDitLine = line("cmbDitLine", settings.serialDitLine);
    cmbDahLine = line("cmbDahLine", settings.serialDahLine);
    pair(cmbDitLine, cmbDahLine, 4459);
    form->addRow(paddle);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(loadText(4444));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A keyboard key that is no key cannot be taken, nor a lever key that is
    // none while the keyboard is a paddle.
    auto check = [this, buttons] {
        const bool paddleKeys = KeyboardKeyInput::keyChoiceFromName(cmbDitKey->currentText())
                                && KeyboardKeyInput::keyChoiceFromName(cmbDahKey->currentText());
        // One lever per note and per line: the same for both is no paddle.
        const bool adapterLevers = spnDitNote->value() != spnDahNote->value()
                                   && cmbDitLine->currentIndex() != cmbDahLine->currentIndex();
        buttons->button(QDialogButtonBox::Ok)->setEnabled(KeyboardKeyInput::keyFromName(cmbKey->currentText()) != 0
                                                          && (paddleKeys || !ckbPaddleKeyboard->isChecked())
                                                          && (adapterLevers || !ckbPaddleAdapter->isChecked()));
        cmbKey->setEnabled(!ckbPaddleKeyboard->isChecked());   // the straight key's, unused by a paddle
        cmbDitKey->setEnabled(ckbPaddleKeyboard->isChecked());
        cmbDahKey->setEnabled(ckbPaddleKeyboard->isChecked());
        for (QWidget* w : std::initializer_list<QWidget*>{spnDitNote, spnDahNote, btnLearn, cmbDitLine, cmbDahLine})
            w->setEnabled(ckbPaddleAdapter->isChecked());
    };
    connect(cmbKey, &QComboBox::currentTextChanged, this, check);
    connect(cmbDitKey, &QComboBox::currentTextChanged, this, check);
    connect(cmbDahKey, &QComboBox::currentTextChanged, this, check);
    connect(ckbPaddleKeyboard, &QCheckBox::toggled, this, check);
    connect(ckbPaddleAdapter, &QCheckBox::toggled, this, check);
    connect(spnDitNote, &QSpinBox::valueChanged, this, check);
    connect(spnDahNote, &QSpinBox::valueChanged, this, check);
    connect(cmbDitLine, &QComboBox::currentIndexChanged, this, check);
    connect(cmbDahLine, &QComboBox::currentIndexChanged, this, check);
    // The fields were filled before the signals were connected, so the first state has to be set
    // by hand.
    check();
    form->addRow(buttons);
}

// May be called at any time, as it only reads the widgets. Typed names are trimmed, so blanks
// around a port or key name are not stored.
KeyInputSettings TfrmKeyInput::settings() const
{
    // Starting from the settings passed in keeps the values that have no field in this dialog.
    KeyInputSettings s = settings_;
    s.keyboardKey = cmbKey->currentText().trimmed();
    s.serialPort = cmbPort->currentText().trimmed();
    s.serialLine = modemLineFromName(cmbLine->currentText());
    s.keyboardPaddle = ckbPaddleKeyboard->isChecked();
    s.ditKey = cmbDitKey->currentText().trimmed();
    s.dahKey = cmbDahKey->currentText().trimmed();
    s.mousePaddle = ckbPaddleMouse->isChecked();
    s.keyerMode = KeyerMode(cmbKeyerMode->currentData().toInt());
    s.swapLevers = ckbSwapLevers->isChecked();
    s.adapterPaddle = ckbPaddleAdapter->isChecked();
    s.midiDitNote = spnDitNote->value();
    s.midiDahNote = spnDahNote->value();
    s.serialDitLine = modemLineFromName(cmbDitLine->currentText(), true);
    s.serialDahLine = modemLineFromName(cmbDahLine->currentText(), true);
    return s;
}

// Starts learning, or starts it over when pressed again. The old source is destroyed before a new
// one opens, so two never listen at once. If none can be made or started, the dialog is left idle
// with the reason in the label.
void TfrmKeyInput::learn()
{
    listening_.reset();
    learnStep_ = 0;
    QString reason;
    std::unique_ptr<MidiNoteSource> source = noteSources_ ? noteSources_() : nullptr;
    // The step is still 0 here, so a note delivered during start would be ignored. AdapterNotes
    // queues its notes, and they arrive after this method has set step 1.
    if (!source || !source->start([this](int note) { noteHeard(note); }, reason)) {
        lblLearn->setText(loadText_(4464).arg(reason));
        return;
    }
    listening_ = std::move(source);
    learnStep_ = 1;
    lblLearn->setText(loadText_(4461));
}

// Takes the notes in two steps. With 60, 60, 62 the first 60 becomes the dit note, the second is
// ignored as a repeat, and 62 becomes the dah note and ends the learning. In step 0 notes change
// nothing.
void TfrmKeyInput::noteHeard(int note)
{
    if (learnStep_ == 1) {
        // This triggers the check in the constructor: if the new dit note equals the old dah note,
        // Ok is disabled until the dah lever's note arrives.
        spnDitNote->setValue(note);
        learnStep_ = 2;
        lblLearn->setText(loadText_(4462));
    } else if (learnStep_ == 2 && note != spnDitNote->value()) {
        // The dit lever again (or its bounce) is not the dah lever.
        spnDahNote->setValue(note);
        learnStep_ = 0;
        lblLearn->setText(loadText_(4463).arg(spnDitNote->value()).arg(note));
        listening_.reset();
    }
}

// The system location is the full device path, the form the port box shows and stores. Sorting
// gives a steady order whatever order the system reports.
QStringList TfrmKeyInput::serialPorts()
{
    QStringList ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports << info.systemLocation();
    ports.sort();
    return ports;
}
