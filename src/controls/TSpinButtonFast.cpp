#include "controls/TSpinButtonFast.h"

#include "controls/Glyphs.h"

#include <algorithm>

TSpinButtonFast::TSpinButtonFast(QWidget* parent)
    : SpinButtonStrip(TTimerSpeedButton::Timing::Fast, defaultUpGlyph(), defaultDownGlyph(), parent)
{
    AdjustButtons();
}

QPixmap TSpinButtonFast::defaultUpGlyph()
{
    return loadGlyph(QStringLiteral("SpinUpF"), QSize(32, 16));
}

QPixmap TSpinButtonFast::defaultDownGlyph()
{
    return loadGlyph(QStringLiteral("SpinDwnf"), QSize(32, 16));
}

void TSpinButtonFast::AdjustButtons()
{
    if (!upButton_ || !downButton_)
        return;
    int w = std::max(width(), 15);
    int h = height();
    if (w != width()) {
        resize(w, h);
        return;   // the resize comes back here
    }
    int left = w / 2;
    upButton_->setGeometry(0, 0, left, h);
    // The right button overlaps the left one by a pixel, so their edges share one line.
    downButton_->setGeometry(left - 1, 0, w - left + 1, h);
}
