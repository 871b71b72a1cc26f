#include "platform/keyinput/KeyboardKeyInput.h"

#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QKeySequence>

namespace {

bool isModifierKey(int key)
{
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta
           || key == Qt::Key_AltGr;
}

// Whether the control with the keyboard focus takes typed text (the editor,
// a set field, a file name): there a plain key is typed, not keyed.
bool focusTakesText()
{
    QObject* focus = QGuiApplication::focusObject();
    if (!focus)
        return false;
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(focus, &query);
    return query.value(Qt::ImEnabled).toBool();
}

} // namespace

KeyboardKeyInput::KeyboardKeyInput(KeyInputHub& hub, std::function<TimeMs()> now, QObject* parent)
    : QObject(parent), hub_(hub), now_(std::move(now))
{
}

void KeyboardKeyInput::watch(QWindow* window)
{
    if (window_)
        window_->removeEventFilter(this);
    release();
    window_ = window;
    if (window_)
        window_->installEventFilter(this);
}

void KeyboardKeyInput::setKey(int qtKey)
{
    if (qtKey == key_ || qtKey == 0)
        return;
    release();
    key_ = qtKey;
}

QString KeyboardKeyInput::keyName(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Control: return QStringLiteral("Ctrl");
    case Qt::Key_Shift: return QStringLiteral("Shift");
    case Qt::Key_Alt: return QStringLiteral("Alt");
    case Qt::Key_Meta: return QStringLiteral("Meta");
    case Qt::Key_AltGr: return QStringLiteral("AltGr");
    default: return QKeySequence(qtKey).toString(QKeySequence::PortableText);
    }
}

int KeyboardKeyInput::keyFromName(const QString& name)
{
    const QString n = name.trimmed();
    for (int k : {int(Qt::Key_Control), int(Qt::Key_Shift), int(Qt::Key_Alt), int(Qt::Key_Meta),
                  int(Qt::Key_AltGr)})
        if (n.compare(keyName(k), Qt::CaseInsensitive) == 0)
            return k;
    const QKeySequence sequence = QKeySequence::fromString(n, QKeySequence::PortableText);
    // One plain key only: "Ctrl+A" is a shortcut, not a key.
    if (sequence.count() != 1 || sequence[0].keyboardModifiers() != Qt::NoModifier)
        return 0;
    const int key = int(sequence[0].key());
    return key == Qt::Key_unknown ? 0 : key;
}

bool KeyboardKeyInput::matches(const QKeyEvent& event) const { return event.key() == key_; }

void KeyboardKeyInput::release()
{
    if (!down_)
        return;
    down_ = false;
    hub_.setKey(KeySource::Keyboard, false, now_());
}

bool KeyboardKeyInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!matches(*key))
            return false;
        // A plain key chosen as the key (Space, a letter) stays a key that
        // can be typed: not while the key is up and a text field has the
        // focus. A modifier is only watched, so it keys wherever the focus is.
        if (!down_ && !isModifierKey(key_) && focusTakesText())
            return false;
        const bool press = event->type() == QEvent::KeyPress;
        if (!key->isAutoRepeat() && press != down_) {
            down_ = press;
            hub_.setKey(KeySource::Keyboard, press, times_.eventTime(key->timestamp(), now_()));
        }
        return !isModifierKey(key_);
    }
    case QEvent::FocusOut:
    case QEvent::Hide:
        release();
        return false;
    default:
        return false;
    }
}
