#pragma once
// The button strip of the spin-slider edit: an up button at the top, a down
// button at the bottom (both auto-repeating, 400 ms then every 100 ms) and
// between them a small slider that is dragged up or down.
//
// The strip only reports the slider's movement (in coordinates of the slider
// button, also outside it while it is held); the edit turns it into steps.

#include "controls/SpinButtonStrip.h"

class TSpinSliderButton : public SpinButtonStrip {
    Q_OBJECT

public:
    explicit TSpinSliderButton(QWidget* parent = nullptr);

    /// The built-in glyphs: black triangles, 9 × 6.
    static QPixmap defaultUpGlyph();
    static QPixmap defaultDownGlyph();

    TTimerSpeedButton* sliderButton() const { return sliderButton_; }

    /// The slider is held with the left button.
    bool SliderPressed() const { return sliderPressed_; }
    /// Pointer y, relative to the slider, at the last step (at the press to begin with).
    int SliderPressedY() const { return sliderPressedY_; }
    void setSliderPressedY(int y) { sliderPressedY_ = y; }
    /// The latest pointer y while the slider is held.
    int SliderMouseY() const { return sliderMouseY_; }

signals:
    /// Left press on the slider, y relative to it.
    void sliderMouseDown(int y);
    /// Pointer moved while the slider is held, y relative to it.
    void sliderMouseMove(int y);

protected:
    /// Up b = height div 2 − 2 high at the top, down b high at the bottom, the
    /// slider between them overlapping each by one pixel.
    void AdjustButtons() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TTimerSpeedButton* sliderButton_ = nullptr;
    bool sliderPressed_ = false;
    int sliderPressedY_ = 0;
    int sliderMouseY_ = 0;
};
