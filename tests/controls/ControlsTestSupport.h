#pragma once
// Small helpers for the widget tests: a shown, active top-level window to put
// controls on, and mouse gestures on a button.

#include <QApplication>
#include <QTest>
#include <QWidget>

/// A visible, active window, so that controls can take the focus.
class TestHost : public QWidget {
public:
    TestHost()
    {
        resize(300, 200);
        show();
        activate();
    }

    void activate()
    {
        QApplication::setActiveWindow(this);
        QApplication::processEvents();
    }
};

inline QPoint centreOf(const QWidget* w)
{
    return w->rect().center();
}
