#include "app/KeyPicture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

QImage loadKeyPictureSource()
{
    QImage image(keypicture::kSourceSize, QImage::Format_RGB32);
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
}

void TKeyPicture::copyFromSource(QPoint from, QRect to)
{
    if (source_.isNull())
        return;
    QPainter p(&picture_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(to.topLeft(), source_, QRect(from, to.size()));
    p.end();
    update(to);
}

void TKeyPicture::paintReleasedPicture()
{
    // A copy of 150 x 112 from the source's top left: the visible picture
    // takes what fits of it, the whole released key.
    copyFromSource(QPoint(0, 0), QRect(QPoint(0, 0), QSize(150, 112)).intersected(picture_.rect()));
    pressed_ = false;
}

void TKeyPicture::showKeyPressed(bool pressed)
{
    const QRect lever = keypicture::kLeverArea;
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
