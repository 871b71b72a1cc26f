/*
 * Adds a drag handle to the two-button strip and turns the mouse events on it into signals. The
 * constructor has the handle watched, and the event filter tracks the hold between left press and
 * release, reporting a y for the press and for moves in between. Nothing here counts steps:
 * whoever receives the moves shifts the reference y through setSliderPressedY.
 */
#include "controls/TSpinSliderButton.h"

#include "controls/Glyphs.h"

#include <QMouseEvent>
#include <QtMath>

#include <algorithm>

TSpinSliderButton::TSpinSliderButton(QWidget* parent)
    : SpinButtonStrip(TTimerSpeedButton::Timing::Slow, defaultUpGlyph(), defaultDownGlyph(), parent)
{
    sliderButton_ = new TTimerSpeedButton(TTimerSpeedButton::Timing::Slow, this);
    sliderButton_->setAllowRepeat(false);
    sliderButton_->setCursor(Qt::SplitVCursor);
    watchPresses(sliderButton_);
    // A virtual call made while the base was being constructed could not reach this override, so
    // the layout is run here, once the slider exists.
    AdjustButtons();
}

QPixmap TSpinSliderButton::defaultUpGlyph()
{
    return loadGlyph(QStringLiteral("SpnUp"), QSize(9, 6));
}

QPixmap TSpinSliderButton::defaultDownGlyph()
{
    return loadGlyph(QStringLiteral("SpnDwn"), QSize(9, 6));
}

void TSpinSliderButton::AdjustButtons()
{
    if (!upButton_ || !downButton_ || !sliderButton_)
        return;
    int w = std::max(width(), 15);
    int h = std::max(height(), 15);
    if (w != width() || h != height()) {
        resize(w, h);
        return;   // the resize comes back here
    }
    // With h = 17, b is 6: up covers rows 0 to 5, the slider 5 to 11, down 11 to 16.
    int b = h / 2 - 2;
    upButton_->setGeometry(0, 0, w, b);
    // The slider overlaps each button by one pixel.
    sliderButton_->setGeometry(0, b - 1, w, h - 2 * b + 2);
    downButton_->setGeometry(0, h - b, w, b);
}

bool TSpinSliderButton::eventFilter(QObject* watched, QEvent* event)
{
    // The base sees every event first and its answer is returned unchanged; tracking the slider
    // never consumes an event.
    bool handled = SpinButtonStrip::eventFilter(watched, event);
    if (watched != sliderButton_)
        return handled;
    // Qt keeps sending the moves of a held button to it, also outside it.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            sliderPressed_ = true;
            sliderPressedY_ = qFloor(mouse->position().y());
            emit sliderMouseDown(sliderPressedY_);
        }
        break;
    }
    case QEvent::MouseMove:
        if (sliderPressed_) {
            sliderMouseY_ = qFloor(static_cast<QMouseEvent*>(event)->position().y());
            emit sliderMouseMove(sliderMouseY_);
        }
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            sliderPressed_ = false;
        break;
    default:
        break;
    }
    return handled;
}
