#pragma once
// A keyboard key as the straight key, while the main window has the focus.
//
// By default either Ctrl key: USB key adapters in keyboard mode send Ctrl.
// The watcher sits on the window itself, so keys typed into another window
// (a dialog, another program) never key; when the window loses the focus
// with the key held, the key is released, since its release will go
// elsewhere. Auto-repeat is ignored, also where the window system does
// not mark it (see plainKeyEvent). A modifier key (Ctrl, Shift, Alt) is
// only watched, so shortcuts keep working; any other key is taken from the
// window, so that Space does not also press the focused button, except
// while a text field has the focus: there it is typed as usual.
//
// As a paddle, two keys are the dit and the dah lever: by default the left
// and the right Ctrl key, as the Vail adapter and other USB paddle adapters
// send them in keyboard mode. A side ("Left Ctrl") is told by the key's
// native code; a key named without a side ("Ctrl") is either of the two.

#include "platform/keyinput/EventTimeMapper.h"
#include "platform/keyinput/KeyInputHub.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWindow>

#include <functional>
#include <optional>

class QKeyEvent;

/// A key of the keyboard, with the side of the keyboard for the keys that
/// come twice (Ctrl, Shift, Alt).
struct KeyboardKeyChoice {
    enum class Side : uint8_t { Either, Left, Right };
    int qtKey = 0;
    Side side = Side::Either;
    bool operator==(const KeyboardKeyChoice&) const = default;
};

class KeyboardKeyInput : public QObject {
    Q_OBJECT

public:
    static constexpr int kDefaultKey = Qt::Key_Control;

    /// `now` is the program's clock on the GUI thread.
    KeyboardKeyInput(KeyInputHub& hub, std::function<TimeMs()> now, QObject* parent = nullptr);

    /// Watches the keys of `window` (replacing any watched before).
    void watch(QWindow* window);

    /// The key that keys (a Qt::Key value).
    void setKey(int qtKey);
    int key() const { return key_; }

    /// "Ctrl", "Shift", "Alt", "Space", "F12", ... — the name kept in the
    /// settings file, and the key a name stands for (0: no such key).
    static QString keyName(int qtKey);
    static int keyFromName(const QString& name);

    /// Two keys as the levers of a paddle instead of one straight key; off:
    /// the straight key again. Either lever is let go first.
    void setPaddle(bool on, KeyboardKeyChoice dit, KeyboardKeyChoice dah);
    bool paddle() const { return paddle_; }

    /// "Left Ctrl", "Right Ctrl", "Left Shift", … and every name keyFromName
    /// takes; nothing for a name that is no key.
    static std::optional<KeyboardKeyChoice> keyChoiceFromName(const QString& name);
    static QString keyChoiceName(const KeyboardKeyChoice& wanted);
    /// The lever keys offered in the key-input dialog.
    static QStringList leverKeyNames();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool matches(const QKeyEvent& event) const;
    static bool matches(const QKeyEvent& event, const KeyboardKeyChoice& wanted);
    void release();
    bool leverEvent(QEvent* event);

    /// One key as it is held: the straight key, or a lever.
    struct Held {
        bool down = false;
        /// A release of a plain key waiting to be told from an auto-repeat.
        bool releasePending = false;
        quint64 pendingStamp = 0;
        TimeMs pendingAtMs = 0;
    };
    Held& held(KeyChannel channel) { return channel == KeyChannel::Key ? key_held_ : lever_held_[int(channel) - 1]; }
    void report(KeyChannel channel, bool down, TimeMs atMs);
    /// A press or release of a plain (non-modifier) key chosen as the key or a lever.
    void plainKeyEvent(KeyChannel channel, bool press, const QKeyEvent& key);
    void passPendingRelease(KeyChannel channel);

    KeyInputHub& hub_;
    std::function<TimeMs()> now_;
    QPointer<QWindow> window_;
    int key_ = kDefaultKey;
    Held key_held_;
    bool paddle_ = false;
    KeyboardKeyChoice lever_[2];      // dit, dah
    Held lever_held_[2];
    EventTimeMapper times_;
};
