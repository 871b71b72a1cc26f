#include "app/RunFocus.h"

#include <QFocusEvent>
#include <QKeyEvent>

void RunFocus::locked(QWidget* focusBefore, QWidget* focusAfter)
{
    // A lock while already locked (Pause, Continue) moves nothing: the first
    // move is the one to undo.
    if (!focusBefore || focusBefore == focusAfter)
        return;
    watchHandedTo(false);
    owner_ = focusBefore;
    handedTo_ = focusAfter;
    takenUp_ = false;
    watchHandedTo(true);
}

void RunFocus::unlocked(QWidget* focusWhileLocked)
{
    watchHandedTo(false);
    QPointer<QWidget> owner = owner_;
    const bool untouched = focusWhileLocked == handedTo_.data() && !takenUp_;
    owner_.clear();
    handedTo_.clear();
    if (owner && untouched && owner->isEnabled() && owner->isVisible())
        owner->setFocus(Qt::OtherFocusReason);
}

void RunFocus::watchHandedTo(bool on)
{
    if (!handedTo_)
        return;
    // A field's events go to its parts (the edit line of a spin field).
    QList<QWidget*> parts = handedTo_->findChildren<QWidget*>();
    parts.append(handedTo_.data());
    for (QWidget* part : parts) {
        if (on)
            part->installEventFilter(this);
        else
            part->removeEventFilter(this);
    }
}

bool RunFocus::eventFilter(QObject* watched, QEvent* event)
{
    // The focus already sits where the user clicks or tabs to, so only
    // these show that the user now wants it there.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        takenUp_ = true;
        break;
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            takenUp_ = true;
        break;
    }
    case QEvent::KeyPress:
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            takenUp_ = true;   // steps the field's value
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
