#pragma once
// The progress of typed copy as a picture: per character of the current
// pool a bar of the share copied right over the last runs, worst first, and
// below them the score of the last runs as a line over time.

#include "practice/ProgressData.h"

#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <QWidget>

#include <vector>

/// The plot of the score line and the places of its percent labels.
struct ScoreAxis {
    struct Label {
        int percent;
        QRect place;
    };
    QRect plot;
    std::vector<Label> labels;
};

class ProgressView : public QWidget {
    Q_OBJECT

public:
    explicit ProgressView(QWidget* parent = nullptr);

    void setData(ProgressData data);
    const ProgressData& data() const { return data_; }

    /// The captions drawn: over the bars, over the score line, and the note
    /// shown while there is nothing to draw.
    void setCaptions(QString bars, QString line, QString empty);

    /// The score line's plot inside `area` (its caption on the first line)
    /// and its labels 0, 50, 90 and 100 %, each beside its line; one that
    /// would touch the label below it stands just above that label instead,
    /// and one with no room left before the caption is left out.
    static ScoreAxis scoreAxis(const QRect& area, const QFontMetrics& fm);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// What the picture shows, in words, for a screen reader: the caption
    /// as its name, the shares and the last score as its description.
    void describe();
    void paintBars(class QPainter& p, const QRect& area);
    void paintLine(class QPainter& p, const QRect& area);

    ProgressData data_;
    QString barsCaption_;
    QString lineCaption_;
    QString emptyCaption_;
};
