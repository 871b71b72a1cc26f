/*
 * Draws a compiled-in SVG into a transparent pixmap; a name without a valid picture gives an
 * empty-looking pixmap that is not null.
 */
#include "controls/Glyphs.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

// Outside any namespace, as Qt's resource macro requires.
static void initGlyphResources()
{
    Q_INIT_RESOURCE(glyphs);
}

QPixmap loadGlyph(const QString& name, QSize size)
{
    // A static local, so the resources are registered once, before the first lookup.
    static const bool initialised = (initGlyphResources(), true);
    (void)initialised;

    qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // 32 x 16 at ratio 2 becomes 64 x 32 real pixels.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/glyphs/%1.svg").arg(name));
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    return pixmap;
}
