#pragma once
// The main window has a single fixed border: in its normal state the window
// manager is told that its size is fixed (minimum = maximum), so it offers no
// sizing frame. Maximised, the hints are lifted so that it can fill the
// screen (the panel is then centred in it).

#include <QSize>

class QWidget;

/// Fixes `window` at `normalSize` unless it is maximised or full screen, in
/// which case any size is allowed.
void applyFixedSizeHints(QWidget& window, QSize normalSize);
