#pragma once
// A keyboard key as the straight key, while the main window has the focus.
//
// By default either Ctrl key: USB key adapters in keyboard mode send Ctrl.
// The watcher sits on the window itself, so keys typed into another window
// (a dialog, another program) never key; when the window loses the focus
// with the key held, the key is released, since its release will go
// elsewhere. Auto-repeat is ignored. A modifier key (Ctrl, Shift, Alt) is
// only watched, so shortcuts keep working; any other key is taken from the
// window, so that Space does not also press the focused button, except
// while a text field has the focus: there it is typed as usual.

#include "platform/keyinput/EventTimeMapper.h"
#include "platform/keyinput/KeyInputHub.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWindow>

#include <functional>

class QKeyEvent;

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool matches(const QKeyEvent& event) const;
    void release();

    KeyInputHub& hub_;
    std::function<TimeMs()> now_;
    QPointer<QWindow> window_;
    int key_ = kDefaultKey;
    bool down_ = false;
    EventTimeMapper times_;
};
