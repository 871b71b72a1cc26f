#include "app/PanelWidgets.h"

#include <QPainter>

namespace {

// One bevel one pixel wide: light on the top and left for a raised one,
// dark there for a lowered one, the other colour at the bottom and right.
void drawBevel(QPainter& p, QRect r, BevelKind kind, const QPalette& pal)
{
    if (kind == BevelKind::None)
        return;
    QColor topLeft = kind == BevelKind::Raised ? pal.color(QPalette::Light) : pal.color(QPalette::Dark);
    QColor bottomRight = kind == BevelKind::Raised ? pal.color(QPalette::Dark) : pal.color(QPalette::Light);
    // Filled one-pixel rectangles rather than lines: on a scaled screen a
    // line of width 1 may fall between device pixels and vanish, a rectangle
    // always covers the device pixels of its logical one.
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}

int bevelWidth(BevelKind kind) { return kind == BevelKind::None ? 0 : 1; }

} // namespace

TPanel::TPanel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    updateMargins();
}

void TPanel::setBevels(BevelKind outer, BevelKind inner)
{
    outer_ = outer;
    inner_ = inner;
    updateMargins();
    update();
}

void TPanel::setBorderWidth(int px)
{
    borderPx_ = px;
    updateMargins();
    update();
}

void TPanel::setFillColor(const QColor& color)
{
    if (!color.isValid()) {
        setAutoFillBackground(false);
        return;
    }
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    setAutoFillBackground(true);
}

void TPanel::updateMargins()
{
    // Keep a caption clear of the bevels.
    int m = bevelWidth(outer_) + borderPx_ + bevelWidth(inner_) + 1;
    setContentsMargins(m, 0, m, 0);
}

void TPanel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    QPainter p(this);
    QRect r = rect().adjusted(0, 0, -1, -1);
    drawBevel(p, r, outer_, palette());
    int in = bevelWidth(outer_) + borderPx_;
    drawBevel(p, r.adjusted(in, in, -in, -in), inner_, palette());
}

TBevel::TBevel(Edge edge, QWidget* parent) : QWidget(parent), edge_(edge) {}

void TBevel::paintEvent(QPaintEvent*)
{
    // An engraved line: a dark pixel row with a light one beside it.
    QPainter p(this);
    const QPalette& pal = palette();
    QRect r = rect();
    auto line = [&](QPoint a, QPoint b, const QColor& c) {
        p.setPen(c);
        p.drawLine(a, b);
    };
    switch (edge_) {
    case Edge::Top:
        line(r.topLeft(), r.topRight(), pal.color(QPalette::Dark));
        line(r.topLeft() + QPoint(0, 1), r.topRight() + QPoint(0, 1), pal.color(QPalette::Light));
        break;
    case Edge::Bottom:
        line(r.bottomLeft() - QPoint(0, 1), r.bottomRight() - QPoint(0, 1), pal.color(QPalette::Dark));
        line(r.bottomLeft(), r.bottomRight(), pal.color(QPalette::Light));
        break;
    case Edge::Left:
        line(r.topLeft(), r.bottomLeft(), pal.color(QPalette::Dark));
        line(r.topLeft() + QPoint(1, 0), r.bottomLeft() + QPoint(1, 0), pal.color(QPalette::Light));
        break;
    case Edge::Right:
        line(r.topRight() - QPoint(1, 0), r.bottomRight() - QPoint(1, 0), pal.color(QPalette::Dark));
        line(r.topRight(), r.bottomRight(), pal.color(QPalette::Light));
        break;
    }
}
