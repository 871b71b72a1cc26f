#include "app/RunFocus.h"

void RunFocus::locked(QWidget* focusBefore, QWidget* focusAfter)
{
    // A lock while already locked (Pause, Continue) moves nothing: the first
    // move is the one to undo.
    if (!focusBefore || focusBefore == focusAfter)
        return;
    owner_ = focusBefore;
    handedTo_ = focusAfter;
}

void RunFocus::unlocked(QWidget& window)
{
    QPointer<QWidget> owner = owner_;
    const bool untouched = window.focusWidget() == handedTo_.data();
    owner_.clear();
    handedTo_.clear();
    if (owner && untouched && owner->isEnabled() && owner->isVisible())
        owner->setFocus(Qt::OtherFocusReason);
}
