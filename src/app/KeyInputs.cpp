#include "app/KeyInputs.h"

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
    case ModemLine::Cts: break;
    }
    return QStringLiteral("CTS");
}

ModemLine modemLineFromName(const QString& name)
{
    for (ModemLine line : {ModemLine::Cts, ModemLine::Dsr, ModemLine::Dcd})
        if (name.trimmed().compare(modemLineName(line), Qt::CaseInsensitive) == 0)
            return line;
    return ModemLine::Cts;
}

KeyInputSettings readKeyInputSettings(const IniFile& ini)
{
    KeyInputSettings s;
    const QString key = ini.readString(kSection, u"Tastatur", s.keyboardKey);
    if (KeyboardKeyInput::keyFromName(key) != 0)
        s.keyboardKey = key;
    const int adapter = ini.readInteger(kSection, u"Adapter", 0);
    if (adapter >= 0 && adapter < kKeyAdapterCount)
        s.adapter = KeyAdapter(adapter);
    s.serialPort = ini.readString(kSection, u"Schnittstelle", QString());
    s.serialLine = modemLineFromName(ini.readString(kSection, u"Leitung", QStringLiteral("CTS")));
    return s;
}

void writeKeyInputSettings(IniFile& ini, const KeyInputSettings& s)
{
    ini.writeString(kSection, u"Tastatur", s.keyboardKey);
    ini.writeInteger(kSection, u"Adapter", int(s.adapter));
    ini.writeString(kSection, u"Schnittstelle", s.serialPort);
    ini.writeString(kSection, u"Leitung", modemLineName(s.serialLine));
}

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
    // The keyboard watcher sits on the window's native window, which exists
    // once the window is shown.
    window_->installEventFilter(this);
    watch();
}

void KeyInputs::watch()
{
    QWindow* native = window_->windowHandle();
    if (!native || native == native_)
        return;
    if (native_)
        native_->removeEventFilter(this);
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
        if (mouse->button() != Qt::LeftButton || !picture_ || !picture_->isVisible() || mouseDown_)
            return false;
        const QPoint at = picture_->mapFrom(window_, mouse->position().toPoint());
        if (!picture_->rect().contains(at))
            return false;
        mouseDown_ = true;
        mouseKey(true, mouse->timestamp());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !mouseDown_)
            return false;
        // Let go anywhere: the key comes up.
        mouseDown_ = false;
        mouseKey(false, mouse->timestamp());
        return true;
    }
    case QEvent::FocusOut:
    case QEvent::Hide:
        releaseMouse();
        return false;
    default:
        return false;
    }
}

void KeyInputs::releaseMouse()
{
    if (!mouseDown_)
        return;
    mouseDown_ = false;
    mouseKey(false, 0);
}

void KeyInputs::mouseKey(bool down, quint64 stampMs)
{
    hub_.setKey(KeySource::Mouse, down, mouseTimes_.eventTime(stampMs, timers_.nowMs()));
}

void KeyInputs::apply(const KeyInputSettings& settings)
{
    if (const int key = KeyboardKeyInput::keyFromName(settings.keyboardKey))
        keyboard_.setKey(key);
    const bool deviceChanged = !applied_ || settings.adapter != settings_.adapter
                               || settings.serialPort != settings_.serialPort
                               || settings.serialLine != settings_.serialLine;
    settings_ = settings;
    applied_ = true;
    if (!deviceChanged)
        return;
    connection_.setDevice(nullptr);
    if (settings.adapter == KeyAdapter::None)
        return;
    static constexpr KeySource kSources[kKeyAdapterCount] = {KeySource::Default, KeySource::Midi, KeySource::Serial,
                                                             KeySource::Joystick};
    connection_.setSource(kSources[int(settings.adapter)]);
    connection_.setDevice(factory_(settings, deviceClockFor(timers_)));
}

std::unique_ptr<KeyInputDevice> KeyInputs::makeDevice(const KeyInputSettings& settings, const KeyInputClock& clock)
{
    switch (settings.adapter) {
    case KeyAdapter::Serial: {
        const ModemLines::Line line = settings.serialLine == ModemLine::Dsr   ? ModemLines::Dsr
                                      : settings.serialLine == ModemLine::Dcd ? ModemLines::Dcd
                                                                              : ModemLines::Cts;
        return std::make_unique<SerialLineKeyInput>(settings.serialPort.toStdString(), line, clock,
                                                    std::make_unique<TtyModemLines>());
    }
    case KeyAdapter::Joystick:
        return std::make_unique<JoystickKeyInput>(clock);
    case KeyAdapter::Midi:
        return std::make_unique<MidiKeyInput>(clock);
    case KeyAdapter::None:
        break;
    }
    return nullptr;
}
