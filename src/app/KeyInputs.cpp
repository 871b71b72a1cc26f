/*
 * Loads and stores the key choice in one ini section and turns it into running inputs that report
 * to a single hub. An event filter on the widget finds its native window; a second one there picks
 * out mouse presses on the key picture, and the keyboard input is handed the same window. apply()
 * compares a new choice with settings_ and replaces the adapter device only when something about
 * it changed. Straight keys go to the hub as they are, while levers pass from the hub through
 * PaddleKeying, which keys the hub in turn.
 */
#include "app/KeyInputs.h"

#include "app/PaddleKeying.h"

#include "platform/IniFile.h"
#include "platform/RealTimerService.h"
#include "platform/TimerService.h"
#include "platform/audio/EmulatedPc.h"
#include "platform/keyinput/JoystickKeyInput.h"
#include "platform/keyinput/MidiKeyInput.h"
#include "platform/keyinput/SerialLineKeyInput.h"
#include "platform/keyinput/TtyModemLines.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {

const QString kSection = QStringLiteral("Taste");

// The clock device threads stamp their edges with: the real timer's clock is
// the monotonic clock itself. The virtual clock of the tests cannot be read
// from another thread; there a device stamps with the time it was chosen at
// (the tests' own devices bring their times with them).
KeyInputClock deviceClockFor(TimerService& timers)
{
    if (!timers.isVirtual())
        return [] { return RealTimerService::monotonicMs(); };
    const TimeMs at = timers.nowMs();
    return [at] { return at; };
}

} // namespace

QString modemLineName(ModemLine line)
{
    switch (line) {
    case ModemLine::Dsr: return QStringLiteral("DSR");
    case ModemLine::Dcd: return QStringLiteral("DCD");
    case ModemLine::Ri: return QStringLiteral("RI");
    case ModemLine::Cts: break;
    }
    return QStringLiteral("CTS");
}

// Ignores case and surrounding blanks, so " dcd " gives Dcd. Without `lever` the loop skips RI,
// which then ends as CTS like an unknown name.
ModemLine modemLineFromName(const QString& name, bool lever)
{
    for (ModemLine line : {ModemLine::Cts, ModemLine::Dsr, ModemLine::Dcd, ModemLine::Ri})
        if ((lever || line != ModemLine::Ri) && name.trimmed().compare(modemLineName(line), Qt::CaseInsensitive) == 0)
            return line;
    return ModemLine::Cts;
}

namespace {

ModemLines::Line portLine(ModemLine line)
{
    switch (line) {
    case ModemLine::Dsr: return ModemLines::Dsr;
    case ModemLine::Dcd: return ModemLines::Dcd;
    case ModemLine::Ri: return ModemLines::Ri;
    case ModemLine::Cts: break;
    }
    return ModemLines::Cts;
}

} // namespace

// Starts from the struct's defaults; a value that fails its check leaves the default standing. A
// flag is on only for an exact 1, so 2 counts as off. The port name is taken unchecked.
KeyInputSettings readKeyInputSettings(const IniFile& ini)
{
    KeyInputSettings s;
    const QString key = ini.readString(kSection, u"Tastatur", s.keyboardKey);
    if (KeyboardKeyInput::keyFromName(key) != 0)
        s.keyboardKey = key;
    const int adapter = ini.readInteger(kSection, u"Adapter", 0);
    // Checked before the cast, because the value later indexes a table in apply(): 4 or -1 leaves
    // None.
    if (adapter >= 0 && adapter < kKeyAdapterCount)
        s.adapter = KeyAdapter(adapter);
    s.serialPort = ini.readString(kSection, u"Schnittstelle", QString());
    s.serialLine = modemLineFromName(ini.readString(kSection, u"Leitung", QStringLiteral("CTS")));
    s.keyboardPaddle = ini.readInteger(kSection, u"TastaturPaddle", 0) == 1;
    const QString dit = ini.readString(kSection, u"PunktTaste", s.ditKey);
    if (KeyboardKeyInput::keyChoiceFromName(dit))
        s.ditKey = dit;
    const QString dah = ini.readString(kSection, u"StrichTaste", s.dahKey);
    if (KeyboardKeyInput::keyChoiceFromName(dah))
        s.dahKey = dah;
    s.mousePaddle = ini.readInteger(kSection, u"MausPaddle", 0) == 1;
    if (const auto mode = KeyerModeFromName(ini.readString(kSection, u"Keyer", QString()).trimmed().toStdString()))
        s.keyerMode = *mode;
    s.swapLevers = ini.readInteger(kSection, u"HebelTausch", 0) == 1;
    s.adapterPaddle = ini.readInteger(kSection, u"AdapterPaddle", 0) == 1;
    const int ditNote = ini.readInteger(kSection, u"PunktNote", s.midiDitNote);
    const int dahNote = ini.readInteger(kSection, u"StrichNote", s.midiDahNote);
    // The notes are taken as a pair or not at all, since one note cannot serve two levers. With
    // PunktNote 2 and no StrichNote both read 2, so the defaults 1 and 2 stay.
    if (ditNote >= 0 && ditNote <= 127 && dahNote >= 0 && dahNote <= 127 && ditNote != dahNote) {
        s.midiDitNote = ditNote;
        s.midiDahNote = dahNote;
    }
    const ModemLine ditLine = modemLineFromName(ini.readString(kSection, u"PunktLeitung", QStringLiteral("CTS")), true);
    const ModemLine dahLine = modemLineFromName(ini.readString(kSection, u"StrichLeitung", QStringLiteral("DSR")), true);
    // The same rule for the lines: PunktLeitung DSR without a StrichLeitung gives DSR twice, so
    // CTS and DSR stay.
    if (ditLine != dahLine) {
        s.serialDitLine = ditLine;
        s.serialDahLine = dahLine;
    }
    return s;
}

// Uses the keys and spellings that readKeyInputSettings() accepts. The adapter is stored as its
// number, so renumbering KeyAdapter would change the meaning of existing files.
void writeKeyInputSettings(IniFile& ini, const KeyInputSettings& s)
{
    ini.writeString(kSection, u"Tastatur", s.keyboardKey);
    ini.writeInteger(kSection, u"Adapter", int(s.adapter));
    ini.writeString(kSection, u"Schnittstelle", s.serialPort);
    ini.writeString(kSection, u"Leitung", modemLineName(s.serialLine));
    ini.writeInteger(kSection, u"TastaturPaddle", s.keyboardPaddle ? 1 : 0);
    ini.writeString(kSection, u"PunktTaste", s.ditKey);
    ini.writeString(kSection, u"StrichTaste", s.dahKey);
    ini.writeInteger(kSection, u"MausPaddle", s.mousePaddle ? 1 : 0);
    ini.writeString(kSection, u"Keyer", QString::fromLatin1(KeyerModeName(s.keyerMode)));
    ini.writeInteger(kSection, u"HebelTausch", s.swapLevers ? 1 : 0);
    ini.writeInteger(kSection, u"AdapterPaddle", s.adapterPaddle ? 1 : 0);
    ini.writeInteger(kSection, u"PunktNote", s.midiDitNote);
    ini.writeInteger(kSection, u"StrichNote", s.midiDahNote);
    ini.writeString(kSection, u"PunktLeitung", modemLineName(s.serialDitLine));
    ini.writeString(kSection, u"StrichLeitung", modemLineName(s.serialDahLine));
}

// The hub is declared before keyboard_ and connection_, so it exists when they take their
// reference to it and outlives them.
KeyInputs::KeyInputs(TimerService& timers, PortBus& bus, QWidget* window)
    : QObject(window), timers_(timers), window_(window),
      hub_(timers,
           [pc = dynamic_cast<EmulatedPc*>(&bus)](bool down) {
               if (pc)
                   pc->setKeyDown(down);
           }),
      keyboard_(hub_, [&timers] { return timers.nowMs(); }),
      connection_(hub_, KeySource::Midi, [&timers] { return timers.nowMs(); }),
      factory_(&KeyInputs::makeDevice)
{
    // The lambda looks keyerTiming_ up at each call, so a function given later through
    // setKeyerTiming() takes effect without a new keyer; until then default durations apply.
    paddle_ = new PaddleKeying(timers, hub_, [this] { return keyerTiming_ ? keyerTiming_() : KeyerTiming{}; },
                               this);
    // The keyboard watcher sits on the window's native window, which exists
    // once the window is shown.
    window_->installEventFilter(this);
    watch();
}

// Moves the native filter and the keyboard watching to the window's current handle. An unchanged
// handle is left alone, so repeated Show events do nothing. native_ is a QPointer and turns null
// by itself when the old window is destroyed.
void KeyInputs::watch()
{
    QWindow* native = window_->windowHandle();
    if (!native || native == native_)
        return;
    if (native_)
        native_->removeEventFilter(this);
    // The release of a button held on the old window may never reach the new filter, so the key is
    // let up now.
    releaseMouse();
    native_ = native;
    native_->installEventFilter(this);
    keyboard_.watch(native);
}

KeyInputs::~KeyInputs()
{
    window_->removeEventFilter(this);
    if (native_)
        native_->removeEventFilter(this);
    // The window is being taken down: nothing of it may hear the last state.
    connection_.blockSignals(true);
    connection_.setDevice(nullptr);
}

// Returns false throughout, so the widgets still receive the events seen here, even a press that
// keyed; mouseEvent()'s result is not used.
bool KeyInputs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange))
        watch();
    else if (watched == native_)
        mouseEvent(event);
    return false;
}

bool KeyInputs::mouseEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // As a straight key the left button keys; as a paddle both buttons
        // do, one lever each, and one may be pressed while the other is held.
        const bool lever = settings_.mousePaddle && mouse->button() == Qt::RightButton;
        // A button already recorded as held is refused, so a double-click event that follows its
        // own press does not key twice.
        if ((mouse->button() != Qt::LeftButton && !lever) || !picture_ || !picture_->isVisible()
            || (mouseButton_ & mouse->button()) || (mouseButton_ != Qt::NoButton && !settings_.mousePaddle))
            return false;
        // The position is relative to the native window of window_; mapFrom() needs the picture to
        // be a descendant of that widget.
        const QPoint at = picture_->mapFrom(window_, mouse->position().toPoint());
        if (!picture_->rect().contains(at))
            return false;
        mouseButton_ |= mouse->button();
        mouseKey(true, mouse->timestamp(), mouse->button());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!(mouseButton_ & mouse->button()))
            return false;
        // Let go anywhere: the key comes up.
        mouseButton_ &= ~mouse->button();
        mouseKey(false, mouse->timestamp(), mouse->button());
        return true;
    }
    // After these the release may go elsewhere, which would leave the key down.
    case QEvent::FocusOut:
    case QEvent::Hide:
        releaseMouse();
        return false;
    default:
        return false;
    }
}

// Lets up each held button as if released now: stamp 0 means there is no event time.
void KeyInputs::releaseMouse()
{
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        if (!(mouseButton_ & button))
            continue;
        mouseButton_ &= ~button;
        mouseKey(false, 0, button);
    }
}

void KeyInputs::mouseKey(bool down, quint64 stampMs, Qt::MouseButton button)
{
    const TimeMs atMs = mouseTimes_.eventTime(stampMs, timers_.nowMs());
    // A lever edge goes from the hub to PaddleKeying, which makes the marks; a straight key is the
    // mark itself.
    if (settings_.mousePaddle)
        hub_.setLever(KeySource::Mouse, button == Qt::RightButton ? KeyChannel::Dah : KeyChannel::Dit, down, atMs);
    else
        hub_.setKey(KeySource::Mouse, down, atMs);
}

void KeyInputs::apply(const KeyInputSettings& settings)
{
    if (const int key = KeyboardKeyInput::keyFromName(settings.keyboardKey))
        keyboard_.setKey(key);
    const auto dit = KeyboardKeyInput::keyChoiceFromName(settings.ditKey);
    const auto dah = KeyboardKeyInput::keyChoiceFromName(settings.dahKey);
    // The keyboard paddle needs both names to resolve; if one does not, it is off and the default
    // choice only fills the argument.
    keyboard_.setPaddle(settings.keyboardPaddle && dit && dah, dit.value_or(KeyboardKeyChoice{}),
                        dah.value_or(KeyboardKeyChoice{}));
    // Has to run while settings_ still holds the old choice: mouseKey() reads mousePaddle there,
    // and a held lever released as a straight key would stay down.
    if (settings.mousePaddle != settings_.mousePaddle)
        releaseMouse();   // what the held button keys changes with the choice
    paddle_->setMode(settings.keyerMode);
    paddle_->setSwapLevers(settings.swapLevers);
    // applied_ lets the first call through even if the choice equals the defaults. The fields are
    // compared whatever the adapter is, so a new MIDI note also reopens a serial device, while a
    // new ditKey does not.
    const bool deviceChanged = !applied_ || settings.adapter != settings_.adapter
                               || settings.serialPort != settings_.serialPort
                               || settings.serialLine != settings_.serialLine
                               || settings.adapterPaddle != settings_.adapterPaddle
                               || settings.midiDitNote != settings_.midiDitNote
                               || settings.midiDahNote != settings_.midiDahNote
                               || settings.serialDitLine != settings_.serialDitLine
                               || settings.serialDahLine != settings_.serialDahLine;
    settings_ = settings;
    applied_ = true;
    if (!deviceChanged)
        return;
    // The old device goes while the connection still has its source; only then is the source
    // changed for the new one.
    connection_.setDevice(nullptr);
    if (settings.adapter == KeyAdapter::None)
        return;
    // Indexed by the KeyAdapter value, so the order must follow the enum: Serial is 2 and picks
    // KeySource::Serial. The entry for None is never read, as that case has returned.
    static constexpr KeySource kSources[kKeyAdapterCount] = {KeySource::Default, KeySource::Midi, KeySource::Serial,
                                                             KeySource::Joystick};
    connection_.setSource(kSources[int(settings.adapter)]);
    connection_.setDevice(factory_(settings, deviceClockFor(timers_)));
}

std::unique_ptr<KeyInputDevice> KeyInputs::makeDevice(const KeyInputSettings& settings, const KeyInputClock& clock)
{
    switch (settings.adapter) {
    case KeyAdapter::Serial:
        // As a paddle the port has one line for each lever, and serialLine plays no part.
        if (settings.adapterPaddle)
            return std::make_unique<SerialLineKeyInput>(settings.serialPort.toStdString(),
                                                        portLine(settings.serialDitLine),
                                                        portLine(settings.serialDahLine), clock,
                                                        std::make_unique<TtyModemLines>());
        return std::make_unique<SerialLineKeyInput>(settings.serialPort.toStdString(), portLine(settings.serialLine),
                                                    clock, std::make_unique<TtyModemLines>());
    case KeyAdapter::Joystick: {
        auto joystick = std::make_unique<JoystickKeyInput>(clock);
        joystick->setPaddle(settings.adapterPaddle);
        return joystick;
    }
    case KeyAdapter::Midi: {
        auto midi = std::make_unique<MidiKeyInput>(clock);
        if (settings.adapterPaddle)
            midi->setPaddleNotes(settings.midiDitNote, settings.midiDahNote);
        return midi;
    }
    case KeyAdapter::None:
        break;
    }
    return nullptr;
}
