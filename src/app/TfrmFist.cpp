/*
 * Draws and words the timing figures of one sending run. showFist copies the statistics into the
 * window and calls retranslate, which fills the labels and hands both chart widgets a pointer to
 * that copy. The charts do not copy the figures but read them through the pointer when Qt paints,
 * and a null pointer means there is nothing to plot. All wording comes from loadText_ by number,
 * so a language switch needs only another retranslate.
 */
#include "app/TfrmFist.h"

#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr uint16_t kTitleText = 4351;
constexpr uint16_t kKindNames = 4352;         // five: dots .. word gaps
constexpr uint16_t kKindNamesInText = 4380;   // the same, as used inside a sentence
constexpr uint16_t kKindLineText = 4357;
constexpr uint16_t kRatioText = 4358;
constexpr uint16_t kSpeedText = 4359;
constexpr uint16_t kNothingText = 4360;
constexpr uint16_t kAdviceTexts = 4361;       // by topic
constexpr uint16_t kSpeedUnits = 4050;        // BpM, WpM

// Formats with the default locale, so the decimal sign follows it: 2.5 with one decimal reads
// "2,5" under a German one.
QString Number(double value, int decimals)
{
    return QLocale().toString(value, 'f', decimals);
}

} // namespace

// Five rows, one per kind: the histogram in quarter units from 0 to 10,
// the ideal length as a red line, the mean as a dark one.
class FistHistograms final : public QWidget {
public:
    // Room for the labels, the plot and a margin, 190 + 400 + 8 = 598 pixels wide, the same
    // minimum as the speed chart; the 16 pixels below the five rows hold the scale's numbers.
    explicit FistHistograms(QWidget* parent) : QWidget(parent) { setMinimumSize(kLabelWidth + kPlotWidth + 8, 5 * kRowHeight + 16); }

    // Keeps the pointer without owning it, so the statistics must outlive their use here or be
    // replaced by a null. The call only schedules a repaint; the figures are read later, in
    // paintEvent.
    void show(const FistStatistics* fist, const QStringList& labels)
    {
        fist_ = fist;
        labels_ = labels;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Base));
        // The bins cover ten units on 400 pixels, so one unit is 40 pixels wide and unit 3 lies at
        // x = 190 + 120 = 310.
        const double pixelsPerUnit = double(kPlotWidth) / (FistStatistics::kBins * FistStatistics::kBinUnits);
        // The unit scale under the rows.
        p.setPen(palette().color(QPalette::Mid));
        for (int u = 0; u <= 10; ++u) {
            const int x = kLabelWidth + int(u * pixelsPerUnit);
            p.drawLine(x, 0, x, 5 * kRowHeight);
            p.drawText(QRect(x - 10, 5 * kRowHeight, 20, 16), Qt::AlignCenter, QString::number(u));
        }
        // Without statistics the empty scale stays visible, as it is already drawn by now.
        if (!fist_)
            return;
        for (size_t k = 0; k < kFistKinds; ++k) {
            const int top = int(k) * kRowHeight;
            const FistStatistics::Kind& kind = fist_->kind(FistKind(k));
            p.setPen(palette().color(QPalette::Text));
            p.drawText(QRect(4, top + 2, kLabelWidth - 8, kRowHeight - 4), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                       k < size_t(labels_.size()) ? labels_[int(k)] : QString());
            // Each row is scaled to its own fullest bin, so heights cannot be compared between
            // rows. The floor of 1 keeps an empty histogram from causing a division by zero.
            const int highest = std::max(1, *std::max_element(kind.histogram.begin(), kind.histogram.end()));
            // A quarter unit is 10 pixels, less one as a gap between neighbours, which gives bars
            // 9 pixels wide.
            const int barWidth = std::max(1, int(pixelsPerUnit * FistStatistics::kBinUnits) - 1);
            for (size_t b = 0; b < FistStatistics::kBins; ++b) {
                if (!kind.histogram[b])
                    continue;
                // Integer arithmetic on 42 usable pixels: 3 marks where the fullest bin has 7 give
                // 42 * 3 / 7 = 18. One mark against 100 would round down to 0, so at least one
                // pixel is drawn for a bin that is not empty.
                const int h = std::max(1, (kRowHeight - 8) * kind.histogram[b] / highest);
                const int x = kLabelWidth + int(b * FistStatistics::kBinUnits * pixelsPerUnit);
                p.fillRect(x, top + kRowHeight - 4 - h, barWidth, h, QColor(0, 150, 170));
            }
            auto mark = [&](double units, const QColor& colour) {
                // A value beyond the scale is drawn at its right end, so a mean of 14 units
                // appears at 10.
                const int x = kLabelWidth + int(std::min(units, 10.0) * pixelsPerUnit);
                p.setPen(QPen(colour, 2));
                p.drawLine(x, top + 2, x, top + kRowHeight - 4);
            };
            mark(fist_->idealUnits(FistKind(k)), QColor(220, 0, 0));
            // The ideal is drawn even for a kind that was not sent, but a mean exists only with
            // something counted. Drawn second, it covers the red line where both meet.
            if (kind.count)
                mark(kind.meanUnits, palette().color(QPalette::Text));
        }
    }

private:
    static constexpr int kLabelWidth = 190;
    static constexpr int kPlotWidth = 400;
    static constexpr int kRowHeight = 50;
    const FistStatistics* fist_ = nullptr;
    QStringList labels_;
};

// The speed after every character over the run.
class FistSpeedChart final : public QWidget {
public:
    explicit FistSpeedChart(QWidget* parent) : QWidget(parent) { setMinimumSize(598, 60); }

    void show(const FistStatistics* fist)
    {
        fist_ = fist;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Base));
        // A line needs two points; with fewer the chart stays blank.
        if (!fist_ || fist_->speedOverRun().size() < 2)
            return;
        const auto& points = fist_->speedOverRun();
        double lowest = points[0].wpm, highest = points[0].wpm;
        for (const auto& s : points) {
            lowest = std::min(lowest, s.wpm);
            highest = std::max(highest, s.wpm);
        }
        // The range reaches at least a fifth to either side of the mean: at 20 words per minute it
        // covers 16 to 24. A perfectly steady run would otherwise have no height, and the division
        // by highest - lowest below would fail.
        lowest = std::min(lowest, fist_->meanWpm() * 0.8);
        highest = std::max(highest, fist_->meanWpm() * 1.2);
        const double span = points.back().atSeconds - points.front().atSeconds;
        // Maps a time and a speed to a point inside a 4 pixel margin. The vertical part is
        // subtracted because y grows downwards, so faster is higher. If all points share one time,
        // x stays at the left edge.
        auto at = [&](double seconds, double wpm) {
            const double x = span > 0 ? (seconds - points.front().atSeconds) / span : 0;
            return QPointF(4 + x * (width() - 8), height() - 4 - (wpm - lowest) / (highest - lowest) * (height() - 8));
        };
        p.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DashLine));
        p.drawLine(at(points.front().atSeconds, fist_->meanWpm()), at(points.back().atSeconds, fist_->meanWpm()));
        p.setPen(QPen(QColor(0, 120, 140), 2));
        for (size_t i = 1; i < points.size(); ++i)
            p.drawLine(at(points[i - 1].atSeconds, points[i - 1].wpm), at(points[i].atSeconds, points[i].wpm));
    }

private:
    const FistStatistics* fist_ = nullptr;
};

TfrmFist::TfrmFist(const std::function<QString(uint16_t)>& loadText, QWidget* parent)
    : QDialog(parent), loadText_(loadText)
{
    setObjectName(QStringLiteral("frmFist"));
    auto* layout = new QVBoxLayout(this);
    histograms_ = new FistHistograms(this);
    layout->addWidget(histograms_);
    lblFigures = new QLabel(this);
    lblFigures->setObjectName(QStringLiteral("lblFistFigures"));
    layout->addWidget(lblFigures);
    speedChart_ = new FistSpeedChart(this);
    layout->addWidget(speedChart_);
    lblAdvice = new QLabel(this);
    lblAdvice->setObjectName(QStringLiteral("lblFistAdvice"));
    lblAdvice->setWordWrap(true);
    lblAdvice->setMinimumHeight(64);
    lblAdvice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(lblAdvice);
    retranslate();
}

void TfrmFist::showFist(const FistStatistics& fist, bool wpm)
{
    // The charts point at this member, so assigning to it changes what they read; retranslate has
    // to follow to bring labels and charts into line with the new figures.
    fist_ = fist;
    wpm_ = wpm;
    retranslate();
}

QString TfrmFist::adviceSentence(const FistAdvice& a) const
{
    // The topic's number is added to the first advice text, so the order of FistTopic and the
    // order of the texts must match. A new topic in the middle shifts all the later ones.
    const QString text = loadText_(uint16_t(kAdviceTexts + int(a.topic)));
    switch (a.topic) {
    case FistTopic::WeightingHeavy:
    case FistTopic::WeightingLight:
        return text.arg(Number(a.value, 0), Number(a.ideal, 0));
    case FistTopic::Uneven:
        return text.arg(loadText_(uint16_t(kKindNamesInText + int(a.kind))), Number(a.value, 0));
    case FistTopic::CloseToIdeal:
        return text;
    default:
        // A whole ideal is shown without decimals and any other with one: 3 stays "3", while 2.5
        // keeps its half.
        return text.arg(Number(a.value, 1), Number(a.ideal, a.ideal == int(a.ideal) ? 0 : 1));
    }
}

QString TfrmFist::adviceText() const
{
    return lblAdvice->text();
}

void TfrmFist::retranslate()
{
    setWindowTitle(loadText_(kTitleText));
    // With nothing to show, both charts get a null pointer and old figures are cleared, so nothing
    // of an earlier run stays on screen.
    if (fist_.empty()) {
        histograms_->show(nullptr, {});
        speedChart_->show(nullptr);
        lblFigures->clear();
        lblAdvice->setText(loadText_(kNothingText));
        return;
    }
    QStringList labels;
    for (size_t k = 0; k < kFistKinds; ++k) {
        const FistStatistics::Kind& kind = fist_.kind(FistKind(k));
        QString line = loadText_(uint16_t(kKindNames + k)) + QStringLiteral(" (%1)").arg(kind.count);
        // The mean, ideal and spread need at least one mark of the kind; without any, the label is
        // just the name and "(0)".
        if (kind.count)
            line += QLatin1Char('\n') + loadText_(kKindLineText)
                                            .arg(Number(kind.meanUnits, 2), Number(fist_.idealUnits(FistKind(k)), 1),
                                                 Number(100 * kind.relativeSpread(), 0));
        labels << line;
    }
    histograms_->show(&fist_, labels);
    const FistIdeal& ideal = fist_.ideal();
    // The statistics are in words per minute, so 20 of them are shown as 100 letters per minute
    // when wpm_ is off.
    const double factor = wpm_ ? 1 : 5;   // letters per minute: five a word
    // Starting from the mean gives both limits a sensible value even when no speed points were
    // recorded.
    double lowest = fist_.meanWpm(), highest = fist_.meanWpm();
    for (const auto& s : fist_.speedOverRun()) {
        lowest = std::min(lowest, s.wpm);
        highest = std::max(highest, s.wpm);
    }
    // The ideal weighting is the dot's share of a dot and the gap after it: with both one unit
    // long, 100 * 1 / (1 + 1) = 50 percent. The speed unit's text is the second of its pair when
    // wpm_ is set.
    lblFigures->setText(
        loadText_(kRatioText)
            .arg(Number(fist_.dashDotRatio(), 2), Number(ideal.dash / ideal.dot, 2), Number(fist_.weightingPercent(), 0),
                 Number(100 * ideal.dot / (ideal.dot + ideal.element), 0))
        + QLatin1Char('\n')
        + loadText_(kSpeedText)
              .arg(Number(factor * fist_.meanWpm(), 0), Number(factor * lowest, 0), Number(factor * highest, 0),
                   loadText_(uint16_t(kSpeedUnits + (wpm_ ? 1 : 0)))));
    speedChart_->show(&fist_);
    QStringList sentences;
    for (const FistAdvice& a : fist_.advice())
        sentences << adviceSentence(a);
    lblAdvice->setText(sentences.join(QLatin1Char(' ')));
}
