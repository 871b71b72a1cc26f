/*
 * Shows a key by copying parts of a source image into a kept visible image, which paintEvent()
 * then draws. setSource() has to come first: until then copies do nothing and the picture stays
 * white. Left clicks are reported as signals with their time stamps.
 */
#include "app/KeyPicture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

QImage loadKeyPictureSource(qreal ratio)
{
    // Ratio 1.5 gives 180 x 189 device pixels; the painter scales by the image's ratio, so the
    // drawing below stays in logical pixels.
    QImage image(keypicture::kSourceSize * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QSvgRenderer svg(QStringLiteral(":/images/key.svg"));
    QPainter p(&image);
    svg.render(&p, QRectF(QPointF(0, 0), QSizeF(keypicture::kSourceSize)));
    return image;
}

TKeyPicture::TKeyPicture(QWidget* parent) : QWidget(parent)
{
    picture_ = QImage(keypicture::kVisibleSize, QImage::Format_RGB32);
    picture_.fill(Qt::white);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TKeyPicture::setSource(const QImage& source)
{
    source_ = source.convertToFormat(QImage::Format_RGB32);
    const qreal ratio = source_.devicePixelRatio();
    // A new ratio starts from a white picture, which stays until the next copy; with the same
    // ratio the old content stays.
    if (picture_.devicePixelRatio() != ratio) {
        picture_ = QImage(keypicture::kVisibleSize * ratio, QImage::Format_RGB32);
        picture_.setDevicePixelRatio(ratio);
        picture_.fill(Qt::white);
    }
}

void TKeyPicture::copyFromSource(QPoint from, QRect to)
{
    if (source_.isNull())
        return;
    // `from` and `to` are in pixels of the designed picture; the source
    // rectangle of a copy is in the source's own device pixels.
    const qreal ratio = source_.devicePixelRatio();
    QPainter p(&picture_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // At ratio 2 the pressed strip is read from (0, 180), 176 x 70, and lands on (13, 12), 88 x 35
    // logical.
    p.drawImage(QRectF(to), source_, QRectF(QPointF(from) * ratio, QSizeF(to.size()) * ratio));
    p.end();
    update(to);
}

void TKeyPicture::paintReleasedPicture()
{
    // A copy of 150 x 112 from the source's top left: the visible picture
    // takes what fits of it, the whole released key.
    copyFromSource(QPoint(0, 0), QRect(QPoint(0, 0), QSize(150, 112)).intersected(QRect(QPoint(0, 0), keypicture::kVisibleSize)));
    pressed_ = false;
}

void TKeyPicture::showKeyPressed(bool pressed)
{
    const QRect lever = keypicture::kLeverArea;
    // The released lever lies at the same place in both pictures, so its own corner is the source.
    copyFromSource(pressed ? keypicture::kPressedStrip : lever.topLeft(), lever);
    pressed_ = pressed;
}

void TKeyPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, picture_);
}

void TKeyPicture::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit keyMouse(true, event->timestamp());
    QWidget::mousePressEvent(event);
}

void TKeyPicture::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit keyMouse(false, event->timestamp());
    QWidget::mouseReleaseEvent(event);
}
