#pragma once
// A pair of fast auto-repeat buttons side by side, left and right arrow
// (200 ms to the first repeat, then every 20 ms). The oscillogram steps its
// elements with it.

#include "controls/SpinButtonStrip.h"

class TSpinButtonFast : public SpinButtonStrip {
    Q_OBJECT

public:
    explicit TSpinButtonFast(QWidget* parent = nullptr);

    /// The built-in glyphs: red arrows with a black outline, 32 × 16.
    static QPixmap defaultUpGlyph();
    static QPixmap defaultDownGlyph();

protected:
    /// Left button (width div 2) × height; right button from one pixel
    /// before its end to the right edge.
    void AdjustButtons() override;
};
