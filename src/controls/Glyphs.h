#pragma once
// The built-in button pictures, drawn from the SVG sources compiled into the
// controls library.

#include <QPixmap>
#include <QSize>
#include <QString>

/// Renders the glyph `name` (SpnUp, SpnDwn, SpinUpF, SpinDwnf) at its designed
/// size in device-independent pixels, sharp on high-density screens too.
QPixmap loadGlyph(const QString& name, QSize size);
