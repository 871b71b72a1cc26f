#pragma once
// The keyboard focus across a run, a listen button's character, send mode or
// playback.
//
// Locking the window for them disables the control that has the focus (the
// tab strip, a listen button, ...), and Qt then hands the focus on to the
// next control in the tab order: often the tone field. Left there, its text
// cursor would go on blinking, and its field on being redrawn, in the idle
// window after the run, and the next keys typed would change the tone. When
// the window is unlocked again the focus goes back to the control that had
// it, unless the user has put it somewhere else in the meantime, or has
// taken up the control it was handed to (clicked it, stepped its value).

#include <QObject>
#include <QPointer>
#include <QWidget>

class RunFocus : public QObject {
public:
    /// The window's focus before and after its controls were locked.
    void locked(QWidget* focusBefore, QWidget* focusAfter);

    /// After the window's controls were unlocked, given its focus just
    /// before (unlocking may move it on, disabling a control that a pool
    /// forbids): gives the focus back if the lock moved it and nothing has
    /// moved it since.
    void unlocked(QWidget* focusWhileLocked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchHandedTo(bool on);

    QPointer<QWidget> owner_;      // had the focus before the lock took it away
    QPointer<QWidget> handedTo_;   // where Qt put it then (none: nowhere)
    bool takenUp_ = false;         // the user has chosen or used that control since
};
