/*
 * Switches a window between one fixed size and no limits, according to its state at the moment of
 * the call.
 */
#include "app/WindowSizeHints.h"

#include <QWidget>

void applyFixedSizeHints(QWidget& window, QSize normalSize)
{
    if (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        window.setMinimumSize(0, 0);
        window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        window.setFixedSize(normalSize);
    }
}
