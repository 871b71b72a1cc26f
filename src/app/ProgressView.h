#pragma once
// The progress of typed copy as a picture: per character of the current
// pool a bar of the share copied right over the last runs, worst first, and
// below them the score of the last runs as a line over time.

#include "practice/ProgressData.h"

#include <QString>
#include <QWidget>

class ProgressView : public QWidget {
    Q_OBJECT

public:
    explicit ProgressView(QWidget* parent = nullptr);

    void setData(ProgressData data);
    const ProgressData& data() const { return data_; }

    /// The captions drawn: over the bars, over the score line, and the note
    /// shown while there is nothing to draw.
    void setCaptions(QString bars, QString line, QString empty);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintBars(class QPainter& p, const QRect& area);
    void paintLine(class QPainter& p, const QRect& area);

    ProgressData data_;
    QString barsCaption_;
    QString lineCaption_;
    QString emptyCaption_;
};
