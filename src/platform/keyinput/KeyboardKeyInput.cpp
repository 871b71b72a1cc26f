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

// The keys that come twice, with the X11 key symbols of their left and right
// key and the evdev scan codes (as X reports them, plus 8) for platforms that
// give no symbol.
struct SidedKey {
    int qtKey;
    const char* name;
    quint32 leftSym, rightSym;
    quint32 leftScan, rightScan;
};
constexpr SidedKey kSidedKeys[] = {
    {Qt::Key_Control, "Ctrl", 0xffe3, 0xffe4, 37, 105},
    {Qt::Key_Shift, "Shift", 0xffe1, 0xffe2, 50, 62},
    {Qt::Key_Alt, "Alt", 0xffe9, 0xffea, 64, 108},
};

const SidedKey* sidedKey(int qtKey)
{
    for (const SidedKey& k : kSidedKeys)
        if (k.qtKey == qtKey)
            return &k;
    return nullptr;
}

const QString kLeft = QStringLiteral("Left ");
const QString kRight = QStringLiteral("Right ");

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

bool KeyboardKeyInput::matches(const QKeyEvent& event, const KeyboardKeyChoice& wanted)
{
    if (wanted.qtKey == 0 || event.key() != wanted.qtKey)
        return false;
    const SidedKey* sided = sidedKey(wanted.qtKey);
    if (wanted.side == KeyboardKeyChoice::Side::Either || !sided)
        return true;
    const bool left = wanted.side == KeyboardKeyChoice::Side::Left;
    if (const quint32 sym = event.nativeVirtualKey())
        return sym == (left ? sided->leftSym : sided->rightSym);
    return event.nativeScanCode() == (left ? sided->leftScan : sided->rightScan);
}

std::optional<KeyboardKeyChoice> KeyboardKeyInput::keyChoiceFromName(const QString& name)
{
    const QString n = name.trimmed();
    for (const SidedKey& k : kSidedKeys) {
        const QString plain = QString::fromLatin1(k.name);
        if (n.compare(kLeft + plain, Qt::CaseInsensitive) == 0)
            return KeyboardKeyChoice{k.qtKey, KeyboardKeyChoice::Side::Left};
        if (n.compare(kRight + plain, Qt::CaseInsensitive) == 0)
            return KeyboardKeyChoice{k.qtKey, KeyboardKeyChoice::Side::Right};
    }
    if (const int key = keyFromName(n))
        return KeyboardKeyChoice{key, KeyboardKeyChoice::Side::Either};
    return std::nullopt;
}

QString KeyboardKeyInput::keyChoiceName(const KeyboardKeyChoice& wanted)
{
    const QString plain = keyName(wanted.qtKey);
    switch (wanted.side) {
    case KeyboardKeyChoice::Side::Left: return kLeft + plain;
    case KeyboardKeyChoice::Side::Right: return kRight + plain;
    case KeyboardKeyChoice::Side::Either: break;
    }
    return plain;
}

QStringList KeyboardKeyInput::leverKeyNames()
{
    return {QStringLiteral("Left Ctrl"), QStringLiteral("Right Ctrl"), QStringLiteral("Left Shift"),
            QStringLiteral("Right Shift"), QStringLiteral("Left Alt"), QStringLiteral("Right Alt"),
            QStringLiteral("["), QStringLiteral("]"), QStringLiteral("Z"), QStringLiteral("X"),
            QStringLiteral(","), QStringLiteral(".")};
}

void KeyboardKeyInput::setPaddle(bool on, KeyboardKeyChoice dit, KeyboardKeyChoice dah)
{
    if (on == paddle_ && dit == lever_[0] && dah == lever_[1])
        return;
    release();
    paddle_ = on;
    lever_[0] = dit;
    lever_[1] = dah;
}

void KeyboardKeyInput::report(KeyChannel channel, bool down, TimeMs atMs)
{
    if (channel == KeyChannel::Key)
        hub_.setKey(KeySource::Keyboard, down, atMs);
    else
        hub_.setLever(KeySource::Keyboard, channel, down, atMs);
}

void KeyboardKeyInput::release()
{
    for (KeyChannel channel : {KeyChannel::Dit, KeyChannel::Dah, KeyChannel::Key}) {
        Held& h = held(channel);
        if (h.releasePending) {
            passPendingRelease(channel);
            continue;
        }
        if (!h.down)
            continue;
        h.down = false;
        report(channel, false, now_());
    }
}

bool KeyboardKeyInput::leverEvent(QEvent* event)
{
    auto* key = static_cast<QKeyEvent*>(event);
    for (int i = 0; i < 2; ++i) {
        if (!matches(*key, lever_[i]))
            continue;
        const KeyChannel channel = i == 0 ? KeyChannel::Dit : KeyChannel::Dah;
        Held& h = held(channel);
        const bool modifier = isModifierKey(lever_[i].qtKey);
        if (!h.down && !modifier && focusTakesText())
            return false;
        const bool press = event->type() == QEvent::KeyPress;
        if (!modifier) {
            plainKeyEvent(channel, press, *key);
            return true;
        }
        if (!key->isAutoRepeat() && press != h.down) {
            h.down = press;
            report(channel, press, times_.eventTime(key->timestamp(), now_()));
        }
        return false;
    }
    return false;
}

void KeyboardKeyInput::plainKeyEvent(KeyChannel channel, bool press, const QKeyEvent& key)
{
    // A held plain key repeats: the window system sends a release and a
    // press at the same time stamp, again and again, and not always marked
    // as a repeat (the press may not have arrived yet when the release is
    // looked at). So a release waits until the events that came with it have
    // been delivered: a press at its time stamp, or one marked as a repeat,
    // takes it back; otherwise it is passed on with its own time.
    Held& h = held(channel);
    if (press) {
        if (h.releasePending) {
            h.releasePending = false;
            if (key.isAutoRepeat() || key.timestamp() == h.pendingStamp)
                return;   // still held
            report(channel, false, h.pendingAtMs);
            h.down = false;
        }
        if (key.isAutoRepeat() || h.down)
            return;
        h.down = true;
        report(channel, true, times_.eventTime(key.timestamp(), now_()));
        return;
    }
    if (key.isAutoRepeat() || !h.down || h.releasePending)
        return;
    h.releasePending = true;
    h.pendingStamp = key.timestamp();
    h.pendingAtMs = times_.eventTime(key.timestamp(), now_());
    QMetaObject::invokeMethod(this, [this, channel] { passPendingRelease(channel); }, Qt::QueuedConnection);
}

void KeyboardKeyInput::passPendingRelease(KeyChannel channel)
{
    Held& h = held(channel);
    if (!h.releasePending)
        return;
    h.releasePending = false;
    h.down = false;
    report(channel, false, h.pendingAtMs);
}

bool KeyboardKeyInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (paddle_)
            return leverEvent(event);
        auto* key = static_cast<QKeyEvent*>(event);
        if (!matches(*key))
            return false;
        // A plain key chosen as the key (Space, a letter) stays a key that
        // can be typed: not while the key is up and a text field has the
        // focus. A modifier is only watched, so it keys wherever the focus is.
        if (!key_held_.down && !isModifierKey(key_) && focusTakesText())
            return false;
        const bool press = event->type() == QEvent::KeyPress;
        if (!isModifierKey(key_)) {
            plainKeyEvent(KeyChannel::Key, press, *key);
            return true;
        }
        if (!key->isAutoRepeat() && press != key_held_.down) {
            key_held_.down = press;
            report(KeyChannel::Key, press, times_.eventTime(key->timestamp(), now_()));
        }
        return false;
    }
    case QEvent::FocusOut:
    case QEvent::Hide:
        release();
        return false;
    default:
        return false;
    }
}
