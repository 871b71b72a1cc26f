#pragma once
// The oscillogram as a picture: dark key-up columns over the full height,
// bright key-down bars with a dark margin of two pixels above and below, and
// the ruler's red ticks over the lowest third, combined with the trace by a
// bitwise OR of the colours. Drawn with whole logical pixels, so the picture
// stays sharp at any device pixel ratio.

#include "keying/Oscillogram.h"

#include <QColor>
#include <QImage>

namespace oscillogram {
inline const QColor kDark{33, 66, 115};
inline const QColor kBright{0, 255, 255};
inline const QColor kTick{255, 0, 0};
} // namespace oscillogram

/// The composite of `o` at `devicePixelRatio` (an image of W × H logical pixels).
QImage RenderOscillogram(const Oscillogram& o, qreal devicePixelRatio);

/// The same into `image`, reusing its memory when it has the size already.
void RenderOscillogramInto(QImage& image, const Oscillogram& o, qreal devicePixelRatio);

/// Draws columns and, when `ticks` is given, the ruler over them.
QImage RenderColumns(const Oscillogram::Columns& columns, const Oscillogram::Ticks* ticks, qreal devicePixelRatio);
void RenderColumnsInto(QImage& image, const Oscillogram::Columns& columns, const Oscillogram::Ticks* ticks,
                       qreal devicePixelRatio);
