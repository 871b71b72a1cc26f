#pragma once
// The key inputs of the main window, wired up once: the hub that send mode
// listens to, the keyboard key, the mouse on the key picture, and the one
// adapter the user has chosen (MIDI, a serial-port line, a gamepad), kept
// connected in the background. Its choice is kept in the settings file's
// section "Taste".

#include "keying/PaddleKeyer.h"
#include "platform/Clock.h"
#include "platform/keyinput/KeyInputConnection.h"
#include "platform/keyinput/KeyInputHub.h"
#include "platform/keyinput/KeyboardKeyInput.h"

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QString>

#include <functional>
#include <memory>

class IniFile;
class KeyInputDevice;
class PaddleKeying;
class PortBus;
class TimerService;
class QWidget;

/// The adapter the key is wired to, besides keyboard and mouse.
enum class KeyAdapter : uint8_t { None = 0, Midi = 1, Serial = 2, Joystick = 3 };
inline constexpr int kKeyAdapterCount = 4;

/// A serial port's modem line that carries the key (RI only as a lever).
enum class ModemLine : uint8_t { Cts, Dsr, Dcd, Ri };

/// What the user chose, as the settings file keeps it.
struct KeyInputSettings {
    QString keyboardKey = QStringLiteral("Ctrl");    // "Tastatur"
    KeyAdapter adapter = KeyAdapter::None;          // "Adapter": 0 none, 1 MIDI, 2 serial, 3 joystick
    QString serialPort;                             // "Schnittstelle", e.g. /dev/ttyUSB0
    ModemLine serialLine = ModemLine::Cts;          // "Leitung": CTS, DSR or DCD
    // The paddle: which inputs are two levers instead of a straight key, and
    // the keyer between the levers and the key.
    bool keyboardPaddle = false;                      // "TastaturPaddle": 0 straight key, 1 paddle
    QString ditKey = QStringLiteral("Left Ctrl");     // "PunktTaste"
    QString dahKey = QStringLiteral("Right Ctrl");    // "StrichTaste"
    bool mousePaddle = false;                         // "MausPaddle": left button dit, right button dah
    KeyerMode keyerMode = KeyerMode::IambicB;         // "Keyer": iambic-a, iambic-b, ultimatic, bug, single
    bool swapLevers = false;                          // "HebelTausch"
    bool adapterPaddle = false;                       // "AdapterPaddle": the adapter's two levers
    int midiDitNote = 1;                              // "PunktNote", 0..127 (Vail adapter: C#)
    int midiDahNote = 2;                              // "StrichNote" (Vail adapter: D)
    ModemLine serialDitLine = ModemLine::Cts;         // "PunktLeitung": CTS, DSR, DCD or RI
    ModemLine serialDahLine = ModemLine::Dsr;         // "StrichLeitung"
    bool operator==(const KeyInputSettings&) const = default;
};

/// "CTS", "DSR", "DCD", "RI", and back (an unknown name: CTS). RI is a line
/// for a lever only, so it is only read back with `lever`.
QString modemLineName(ModemLine line);
ModemLine modemLineFromName(const QString& name, bool lever = false);

/// Section "Taste", read with its defaults for missing or unusable values.
KeyInputSettings readKeyInputSettings(const IniFile& ini);
void writeKeyInputSettings(IniFile& ini, const KeyInputSettings& settings);

class KeyInputs : public QObject {
    Q_OBJECT

public:
    /// Builds the device for a choice (nullptr for none); tests replace it.
    /// `clock` is what the device's thread stamps its edges with.
    using DeviceFactory =
        std::function<std::unique_ptr<KeyInputDevice>(const KeyInputSettings&, const KeyInputClock& clock)>;

    /// `bus` is the port bus of the window: when it is the emulated PC, its
    /// game port follows the key. `window` is watched for the keyboard key.
    KeyInputs(TimerService& timers, PortBus& bus, QWidget* window);
    ~KeyInputs() override;

    KeyInputHub& hub() { return hub_; }
    /// The keyer the levers of a paddle go through.
    PaddleKeying& paddle() { return *paddle_; }
    /// Where the keyer takes its durations from: the speed and rhythm set now.
    void setKeyerTiming(std::function<KeyerTiming()> timing) { keyerTiming_ = std::move(timing); }
    KeyboardKeyInput& keyboard() { return keyboard_; }
    KeyInputConnection& connection() { return connection_; }

    /// Applies a choice: the keyboard key at once, the adapter opened in the
    /// background (the old one closed first, its key released).
    void apply(const KeyInputSettings& settings);
    const KeyInputSettings& settings() const { return settings_; }

    void setDeviceFactory(DeviceFactory factory) { factory_ = std::move(factory); }
    /// The factory of the program: the real devices.
    static std::unique_ptr<KeyInputDevice> makeDevice(const KeyInputSettings& settings, const KeyInputClock& clock);

    /// The picture the mouse keys on. Its presses are taken from the native
    /// window before any widget sees them, so the picture keys even while
    /// its panel is disabled (as it is in send mode).
    void setKeyPicture(QWidget* picture) { picture_ = picture; }

    /// The mouse on the key picture pressed or released; `stampMs` is the
    /// event's own time stamp (0: none, then it happened now). As a paddle
    /// the left button is the dit lever, the right button the dah lever.
    void mouseKey(bool down, quint64 stampMs, Qt::MouseButton button = Qt::LeftButton);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch();
    bool mouseEvent(QEvent* event);
    void releaseMouse();

    TimerService& timers_;
    QWidget* window_;
    QWidget* picture_ = nullptr;
    QPointer<QWindow> native_;
    Qt::MouseButtons mouseButton_;   // the buttons that hold the key picture
    KeyInputHub hub_;
    std::function<KeyerTiming()> keyerTiming_;
    PaddleKeying* paddle_ = nullptr;
    KeyboardKeyInput keyboard_;
    KeyInputConnection connection_;
    KeyInputClock deviceClock_;
    KeyInputSettings settings_;
    DeviceFactory factory_;
    EventTimeMapper mouseTimes_;
    bool applied_ = false;
};
