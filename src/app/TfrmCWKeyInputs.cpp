// The key inputs of the main window and their chooser on the page "Geben",
// beside the note on how the key is connected: the adapter in a drop-down,
// the keyboard key and the serial port in a small dialog, and one line that
// says what the key is on now (and, once, when an adapter went away).

#include "app/TfrmCW.h"

#include "app/DesignFonts.h"
#include "app/KeyInputs.h"
#include "app/KeyPicture.h"
#include "app/TfrmKeyInput.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace {

// Texts of the chooser: the adapters, the states, the dialog.
constexpr uint16_t kAdapterTexts = 4401;   // 4401..4404, one per KeyAdapter
constexpr uint16_t kStateNone = 4420;
constexpr uint16_t kStateOpening = 4421;
constexpr uint16_t kStateOpen = 4422;
constexpr uint16_t kStateMissing = 4423;
constexpr uint16_t kStateLost = 4424;
constexpr uint16_t kStateNoSerialPort = 4425;
// The note on the page: what the key is on, and that the keyboard key and
// the mouse key too while an adapter is chosen.
constexpr uint16_t kNoteKeyboard = 4301;
constexpr uint16_t kNoteAdapter = 4302;
constexpr uint16_t kNoteMidi = 4303;
constexpr uint16_t kNoteSerialLine = 4304;
constexpr uint16_t kNoteNoSerialPort = 4305;
constexpr uint16_t kNoteJoystick = 4306;
constexpr uint16_t kNoteJoystickPaddle = 4307;

} // namespace

KeyInputHub& TfrmCW::keyInputHub() { return keyInputs_->hub(); }

void TfrmCW::createKeyInputs()
{
    keyInputs_ = new KeyInputs(timers_, bus_, this);
    keyInputs_->setKeyPicture(Image1);
    // The keyer sends at the speed and in the rhythm set on the main page. The
    // spins are only read here: the keyer computes its own copy of the timing.
    keyInputs_->setKeyerTiming([this] {
        RhythmSettings rhythm = rhythmSettings();
        ElementTiming timing;
        ::RecomputeTiming(std::clamp<int16_t>(engine_.state.speedBpm, 1, 600), rhythm, timing);
        return KeyerTimingOf(timing);
    });

    // The chooser shares the row of the connection note.
    QWidget* page = lblGebeWarnung->parentWidget();
    lblGebeWarnung->setGeometry(6, 328, 238, 32);
    cmbTaste = new QComboBox(page);
    cmbTaste->setObjectName(QStringLiteral("cmbTaste"));
    cmbTaste->setGeometry(250, 331, 140, 24);
    cmbTaste->setFont(designFont(DesignFont::Arial, 12));
    setTag(cmbTaste, 4400, TextKind::HintOnly);
    for (int i = 0; i < kKeyAdapterCount; ++i)
        cmbTaste->addItem(LoadText(uint16_t(kAdapterTexts + i)));
    btnTaste = makeButton(page, "btnTaste", 394, 331, 90, 24, 4410);
    // The state line sits under the keyed speed, in a smaller type: it may
    // have to name a port and why it cannot be opened.
    lblTasteZustand = makeLabel(page, "lblTasteZustand", 90, 160, 0, nullptr, 156, 52);
    lblTasteZustand->setFont(designFont(DesignFont::Arial, 12));
    lblTasteZustand->setWordWrap(true);
    lblTasteZustand->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    connect(cmbTaste, &QComboBox::activated, this, [this] { cmbTasteChange(); });
    connect(btnTaste, &QPushButton::clicked, this, &TfrmCW::btnTasteClick);
    connect(&keyInputs_->connection(), &KeyInputConnection::stateChanged, this, [this] {
        ShowKeyInputState();
        announceKeyInputTrouble();
    });

    keyInputs_->apply(KeyInputSettings{});
    ShowKeyInputState();
}

void TfrmCW::cmbTasteChange()
{
    KeyInputSettings s = keyInputs_->settings();
    s.adapter = KeyAdapter(std::clamp(cmbTaste->currentIndex(), 0, kKeyAdapterCount - 1));
    keyInputs_->apply(s);
    ShowKeyInputState();
    announceKeyInputTrouble();
}

void TfrmCW::btnTasteClick()
{
    TfrmKeyInput dialog(keyInputs_->settings(), [this](uint16_t n) { return LoadText(n); },
                        TfrmKeyInput::serialPorts(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    keyInputs_->apply(dialog.settings());
    ShowKeyInputState();
    announceKeyInputTrouble();
}

void TfrmCW::announceKeyInputTrouble()
{
    // Said once when the chosen adapter cannot be opened or went away, not
    // again for the same adapter in the same state.
    const KeyInputConnection& c = keyInputs_->connection();
    if (c.state() != KeyInputState::Missing && c.state() != KeyInputState::Lost) {
        keyInputTroubleSaid_.clear();
        return;
    }
    const QString trouble = QString::number(int(c.state())) + u' ' + c.description();
    if (trouble == keyInputTroubleSaid_)
        return;
    keyInputTroubleSaid_ = trouble;
    announceError(lblTasteZustand->text());
}

QString TfrmCW::keyConnectionNote() const
{
    const KeyInputSettings& s = keyInputs_->settings();
    // The keyboard keys a straight key, or a paddle's two levers.
    const QString keyboard = s.keyboardPaddle ? s.ditKey + u'/' + s.dahKey : s.keyboardKey;
    QString wiredTo;
    switch (s.adapter) {
    case KeyAdapter::None: return LoadText(kNoteKeyboard).arg(keyboard);
    case KeyAdapter::Midi: wiredTo = LoadText(kNoteMidi); break;
    case KeyAdapter::Serial:
        // The port's own name: a full device path would not fit the note.
        wiredTo = s.serialPort.isEmpty()
                      ? LoadText(kNoteNoSerialPort)
                      : LoadText(kNoteSerialLine)
                            .arg(s.adapterPaddle ? modemLineName(s.serialDitLine) + u'/' + modemLineName(s.serialDahLine)
                                                 : modemLineName(s.serialLine),
                                 QFileInfo(s.serialPort).fileName());
        break;
    case KeyAdapter::Joystick: wiredTo = LoadText(s.adapterPaddle ? kNoteJoystickPaddle : kNoteJoystick); break;
    }
    return LoadText(kNoteAdapter).arg(wiredTo, keyboard);
}

void TfrmCW::ShowKeyInputState()
{
    // While send mode is on, a full recording's notice stays in its place.
    if (!sendModeShowsNotice()) {
        // In the window's type when it fits its two lines; long key names
        // (a paddle's two keys, a serial port) get the smaller type of the
        // state line.
        lblGebeWarnung->setFont(QFont());
        lblGebeWarnung->setText(keyConnectionNote());
        if (lblGebeWarnung->heightForWidth(lblGebeWarnung->width()) > lblGebeWarnung->height())
            lblGebeWarnung->setFont(designFont(DesignFont::Arial, 12));
    }

    for (int i = 0; i < kKeyAdapterCount && i < cmbTaste->count(); ++i)
        cmbTaste->setItemText(i, LoadText(uint16_t(kAdapterTexts + i)));
    cmbTaste->setCurrentIndex(int(keyInputs_->settings().adapter));

    const KeyInputConnection& c = keyInputs_->connection();
    const KeyInputSettings& chosen = keyInputs_->settings();
    // A keyboard paddle is named by its two lever keys and the keyer mode.
    const QString key = chosen.keyboardPaddle
                            ? QStringLiteral("%1/%2 (%3, %4)")
                                  .arg(chosen.ditKey, chosen.dahKey, LoadText(4445),
                                       LoadText(uint16_t(4451 + int(chosen.keyerMode))))
                            : chosen.keyboardKey;
    QString text;
    switch (c.state()) {
    case KeyInputState::None: text = LoadText(kStateNone).arg(key); break;
    case KeyInputState::Opening: text = LoadText(kStateOpening).arg(c.description()); break;
    case KeyInputState::Open: text = LoadText(kStateOpen).arg(c.detail(), key); break;
    case KeyInputState::Missing:
        // The serial line is chosen in the drop-down, its port in the dialog:
        // before that there is nothing to look for.
        if (keyInputs_->settings().adapter == KeyAdapter::Serial && keyInputs_->settings().serialPort.isEmpty())
            text = LoadText(kStateNoSerialPort);
        else
            text = LoadText(kStateMissing).arg(c.description());
        break;
    case KeyInputState::Lost: text = LoadText(kStateLost).arg(c.description()); break;
    }
    lblTasteZustand->setText(text);
    // Why it cannot be opened (the system's own words) is in the tooltip.
    lblTasteZustand->setToolTip(c.state() == KeyInputState::Missing || c.state() == KeyInputState::Lost
                                    ? c.detail()
                                    : QString());
}

void TfrmCW::readKeyInputSection(const IniFile& ini)
{
    keyInputs_->apply(readKeyInputSettings(ini));
    ShowKeyInputState();
}

void TfrmCW::writeKeyInputSection(IniFile& ini) const { writeKeyInputSettings(ini, keyInputs_->settings()); }
