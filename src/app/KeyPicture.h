#pragma once
// The picture of the straight key under the speed controls.
//
// Two pictures make it: the hidden source (`Image2`, 120 x 126) holds the
// key released in its upper 120 x 90 part and, in the 88 x 35 strip at
// (0, 90), the lever area pressed down. The visible picture (`Image1`,
// 120 x 90) shows the released key; while the tone sounds the pressed strip
// is copied over its lever area at (13, 12), and the released area is copied
// back when the tone stops.

#include "engine/ToneOutput.h"

#include <QImage>
#include <QWidget>

/// Size of the source picture and its parts.
namespace keypicture {
inline constexpr QSize kSourceSize{120, 126};
inline constexpr QSize kVisibleSize{120, 90};
/// Where the lever area lies in the visible picture, and its size.
inline constexpr QRect kLeverArea{13, 12, 88, 35};
/// Where the pressed lever area lies in the source picture.
inline constexpr QPoint kPressedStrip{0, 90};
} // namespace keypicture

/// Renders the key artwork into the 120 x 126 source picture, at `ratio`
/// device pixels per pixel (the screen's pixel ratio keeps it sharp on a
/// scaled screen).
QImage loadKeyPictureSource(qreal ratio = 1.0);

class TKeyPicture : public QWidget, public KeyPicture {
    Q_OBJECT

public:
    explicit TKeyPicture(QWidget* parent = nullptr);

    /// The hidden source picture the copies come from; the visible picture
    /// takes its pixel ratio.
    void setSource(const QImage& source);
    const QImage& source() const { return source_; }

    /// Fills the whole visible picture from the top left of the source: the
    /// released key (the window does this when it is created, laid out or
    /// painted).
    void paintReleasedPicture();

    /// Shows the lever area pressed or released (ToneOn / ToneOff).
    void showKeyPressed(bool pressed) override;

    /// Whether the last copy showed the key pressed.
    bool pressedShown() const { return pressed_; }
    /// What the visible picture holds now.
    const QImage& picture() const { return picture_; }

signals:
    /// Left mouse button pressed or released on the picture; `stampMs` is
    /// the window system's time stamp of the event (0: none).
    void keyMouse(bool down, quint64 stampMs);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void copyFromSource(QPoint from, QRect to);

    QImage source_;
    QImage picture_;
    bool pressed_ = false;
};
