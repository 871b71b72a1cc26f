/*
 * Draws the progress of typed copy: coloured bars in the upper three fifths of the widget, the
 * score line below them. setData and setCaptions store what they are given, then renew both the
 * words for the screen reader and the picture, so they may be called in either order. paintEvent
 * fills the background and shares out the area between paintBars and paintLine, which use one
 * QPainter in turn. scoreAxis works out the geometry of the score plot apart from the drawing.
 */
#include "app/ProgressView.h"

#include "platform/Cp1252.h"
#include "practice/CopyScore.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// The colour of a share: red below 70 %, amber below 90 %, green from 90 %.
QColor shareColor(double percent)
{
    if (percent < 70.0)
        return QColor(200, 40, 40);
    if (percent < 90.0)
        return QColor(220, 150, 20);
    return QColor(40, 150, 60);
}

QString characterText(uint8_t c)
{
    return cp1252::decode(std::string_view(CopyCharacterText(c)));
}

} // namespace

ProgressView::ProgressView(QWidget* parent) : QWidget(parent)
{
    // Tells Qt not to clear the background before painting. paintEvent must therefore cover the
    // whole widget itself, which its fillRect over rect() does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ProgressView::setData(ProgressData data)
{
    data_ = std::move(data);
    describe();
    update();
}

void ProgressView::setCaptions(QString bars, QString line, QString empty)
{
    barsCaption_ = std::move(bars);
    lineCaption_ = std::move(line);
    emptyCaption_ = std::move(empty);
    describe();
    update();
}

// Characters not yet practised are left out of the words, though the picture gives them a dash.
// The caption for the empty state stands in only when neither shares nor scores gave any words.
void ProgressView::describe()
{
    setAccessibleName(barsCaption_);
    QStringList parts;
    for (const ProgressBar& bar : data_.bars)
        if (bar.practised())
            parts << QStringLiteral("%1 %2 %").arg(characterText(bar.character)).arg(qRound(bar.percent()));
    QString words = parts.join(QStringLiteral(", "));
    if (!data_.scores.empty())
        words += QStringLiteral("; %1: %2 %").arg(lineCaption_).arg(qRound(data_.scores.back()));
    setAccessibleDescription(words.isEmpty() ? emptyCaption_ : words);
}

void ProgressView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    p.setPen(palette().mid().color());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // The scores alone decide here: without one, the bars are not drawn either, even if data_.bars
    // has entries.
    if (data_.scores.empty()) {
        p.setPen(palette().text().color());
        p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, emptyCaption_);
        return;
    }
    const QRect inner = rect().adjusted(6, 4, -6, -4);
    const int barsHeight = inner.height() * 3 / 5;
    paintBars(p, QRect(inner.left(), inner.top(), inner.width(), barsHeight));
    paintLine(p, QRect(inner.left(), inner.top() + barsHeight + 4, inner.width(), inner.height() - barsHeight - 4));
}

void ProgressView::paintBars(QPainter& p, const QRect& area)
{
    const QFontMetrics fm = p.fontMetrics();
    p.setPen(palette().text().color());
    p.drawText(area.left(), area.top() + fm.ascent(), barsCaption_);

    const int labelHeight = fm.height();
    const int top = area.top() + fm.height() + 14;   // room for the percent above a full bar
    const int bottom = area.bottom() - labelHeight;
    const int n = int(data_.bars.size());
    // Without bars the slot width below would be a division by zero; with bottom at or above top
    // there is no height to draw in.
    if (n == 0 || bottom <= top)
        return;
    const double slot = double(area.width()) / n;
    QFont small = p.font();
    // The label size follows the slot but stays within 8 to 11 pixels: a slot of 13 gives 9.
    small.setPixelSize(std::max(8, std::min(11, int(slot * 0.7))));
    p.setFont(small);
    const QFontMetrics sm(small);
    for (int i = 0; i < n; ++i) {
        const ProgressBar& bar = data_.bars[size_t(i)];
        // Both edges come from the exact slot width, so rounding does not add up from bar to bar.
        // Three bars in 100 pixels start at 0, 33 and 66, and the last slot ends at 100.
        const int x0 = area.left() + int(i * slot);
        const int x1 = area.left() + int((i + 1) * slot);
        const int w = std::max(2, x1 - x0 - 2);
        const QRect label(x0, bottom + 1, x1 - x0, labelHeight);
        p.setPen(palette().text().color());
        p.drawText(label, Qt::AlignHCenter | Qt::AlignTop, characterText(bar.character));
        if (!bar.practised()) {
            p.setPen(palette().mid().color());
            p.drawText(QRect(x0, bottom - sm.height(), x1 - x0, sm.height()), Qt::AlignCenter, QStringLiteral("\u2013"));
            continue;
        }
        // A share of nought still shows a stub: the worst bar is never an empty place.
        const int h = std::max(3, int((bottom - top) * bar.percent() / 100.0));
        p.fillRect(QRect(x0 + 1, bottom - h, w, h), shareColor(bar.percent()));
        // In narrower slots the numbers of neighbouring bars would run into one another, so only
        // the bars are drawn.
        if (slot >= 14) {
            p.setPen(palette().text().color());
            p.drawText(QRect(x0 - 4, bottom - h - sm.height(), x1 - x0 + 8, sm.height()), Qt::AlignCenter,
                       QString::number(ShownPercent(bar.share.right, bar.share.sent)));
        }
    }
    // paintLine takes its measures from the painter's font, so the small label font must not stay
    // set.
    p.setFont(font());
    p.setPen(palette().mid().color());
    p.drawLine(area.left(), bottom, area.right(), bottom);
}

ScoreAxis ProgressView::scoreAxis(const QRect& area, const QFontMetrics& fm)
{
    ScoreAxis axis;
    const int labelWidth = fm.horizontalAdvance(QStringLiteral("100 %"));
    const int lineHeight = fm.height();
    // Above the plot: the caption, and a label line's room, so that the
    // 100 % label can stand above the 90 % one when the plot is low.
    const int top = area.top() + 2 * lineHeight + 4;
    axis.plot = QRect(area.left() + labelWidth + 4, top, area.width() - labelWidth - 8,
                      area.bottom() - lineHeight / 2 - top);
    const QRect& plot = axis.plot;
    const int captionBottom = area.top() + lineHeight;
    // Starts a line below the area, so the 0 % label, placed first, keeps its own position.
    int below = area.bottom() + lineHeight;   // the top of the label placed last
    for (int level : {0, 50, 90, 100}) {
        const int y = plot.bottom() - int(plot.height() * level / 100.0);
        QRect place(area.left(), y - lineHeight / 2, labelWidth, lineHeight);
        // In a plot 100 high with text lines of 16, the 90 and 100 % lines lie 10 apart and their
        // labels would overlap. The upper one is then moved to end two pixels above the lower
        // one's top, which leaves one row free.
        if (place.bottom() >= below - 1)
            place.moveBottom(below - 2);
        // The skipped label leaves "below" unchanged, and paintLine still draws the line of that
        // level.
        if (place.top() <= captionBottom)
            continue;
        axis.labels.push_back({level, place});
        below = place.top();
    }
    return axis;
}

void ProgressView::paintLine(QPainter& p, const QRect& area)
{
    const QFontMetrics fm = p.fontMetrics();
    p.setPen(palette().text().color());
    p.drawText(area.left(), area.top() + fm.ascent(), lineCaption_);

    const ScoreAxis axis = scoreAxis(area, fm);
    const QRect plot = axis.plot;
    if (plot.height() < 10 || plot.width() < 10)
        return;
    auto yOf = [&](double percent) { return plot.bottom() - int(plot.height() * percent / 100.0); };
    for (int level : {0, 50, 90, 100}) {
        QPen pen(level == 90 ? QColor(40, 150, 60) : palette().mid().color());
        pen.setStyle(level == 90 ? Qt::DashLine : Qt::SolidLine);
        p.setPen(pen);
        p.drawLine(plot.left(), yOf(level), plot.right(), yOf(level));
    }
    p.setPen(palette().text().color());
    for (const ScoreAxis::Label& label : axis.labels)
        p.drawText(label.place, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1 %").arg(label.percent));
    const int n = int(data_.scores.size());
    // A single score stands in the middle, as n - 1 would be zero. Otherwise the scores span the
    // plot's width: four in 300 pixels lie at 0, 100, 200 and 300 from its left edge.
    auto xOf = [&](int i) { return n == 1 ? plot.center().x() : plot.left() + plot.width() * i / (n - 1); };
    QPainterPath path;
    for (int i = 0; i < n; ++i) {
        const QPointF at(xOf(i), yOf(data_.scores[size_t(i)]));
        if (i == 0)
            path.moveTo(at);
        else
            path.lineTo(at);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().highlight().color(), 2));
    p.drawPath(path);
    // A second pass, so that the dots lie on top of the finished line.
    for (int i = 0; i < n; ++i) {
        const double s = data_.scores[size_t(i)];
        p.setBrush(shareColor(s));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(xOf(i), yOf(s)), 3, 3);
    }
}
