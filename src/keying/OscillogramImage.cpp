/*
 * Paints the columns of an oscillogram into an RGB32 image: a dark ground, one rectangle for each
 * run of bright columns, then the ruler ticks. RenderColumnsInto does all the drawing; the
 * functions that return an image start from an empty one, while the Into variants let a caller
 * keep its buffer between calls.
 */
#include "keying/OscillogramImage.h"

#include <QPainter>

namespace {

QColor Or(const QColor& a, const QColor& b)
{
    return QColor(a.red() | b.red(), a.green() | b.green(), a.blue() | b.blue());
}

} // namespace

QImage RenderColumns(const Oscillogram::Columns& columns, const Oscillogram::Ticks* ticks, qreal devicePixelRatio)
{
    QImage image;
    RenderColumnsInto(image, columns, ticks, devicePixelRatio);
    return image;
}

void RenderColumnsInto(QImage& image, const Oscillogram::Columns& columns, const Oscillogram::Ticks* ticks,
                       qreal devicePixelRatio)
{
    constexpr int W = Oscillogram::kWidth;
    constexpr int H = Oscillogram::kHeight;
    // Adding 0.5 rounds to the nearest device pixel: at ratio 1.25, 474 × 14 becomes 593 × 18.
    const QSize size(int(W * devicePixelRatio + 0.5), int(H * devicePixelRatio + 0.5));
    if (image.size() != size || image.format() != QImage::Format_RGB32)
        image = QImage(size, QImage::Format_RGB32);
    // Set before the painter opens, and on a reused image too, so that the coordinates below are
    // logical pixels.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(oscillogram::kDark);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Runs of bright columns as one bar each.
    for (int x = 0; x < W;) {
        if (columns[size_t(x)] != Oscillogram::Column::Bright) {
            ++x;
            continue;
        }
        int end = x;
        while (end < W && columns[size_t(end)] == Oscillogram::Column::Bright)
            ++end;
        p.fillRect(QRect(x, 2, end - x, H - 4), oscillogram::kBright);
        x = end;
    }
    if (ticks) {
        // 14 - 14 / 3 is 10, so ticks cover rows 10 to 13, of which a bright bar fills 10 and 11.
        const int top = H - H / 3;
        // The OR gives (255, 66, 115) over dark and white over bright.
        const QColor overDark = Or(oscillogram::kTick, oscillogram::kDark);
        const QColor overBright = Or(oscillogram::kTick, oscillogram::kBright);
        for (int x = 0; x < W; ++x) {
            if (!(*ticks)[size_t(x)])
                continue;
            if (columns[size_t(x)] == Oscillogram::Column::Bright) {
                // The bar ends at row H - 3; its margin below stays dark.
                p.fillRect(QRect(x, top, 1, (H - 2) - top), overBright);
                p.fillRect(QRect(x, H - 2, 1, 2), overDark);
            } else {
                p.fillRect(QRect(x, top, 1, H - top), overDark);
            }
        }
    }
}

QImage RenderOscillogram(const Oscillogram& o, qreal devicePixelRatio)
{
    return RenderColumns(o.compositeTrace, o.compositeScale ? &o.scale : nullptr, devicePixelRatio);
}

void RenderOscillogramInto(QImage& image, const Oscillogram& o, qreal devicePixelRatio)
{
    RenderColumnsInto(image, o.compositeTrace, o.compositeScale ? &o.scale : nullptr, devicePixelRatio);
}
