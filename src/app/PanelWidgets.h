#pragma once
// Panels and bevel lines as the main window draws them: a panel has an outer
// and an inner bevel (none, lowered or raised), a border between them and an
// optional caption; a bevel is a single engraved line along one edge.

#include <QLabel>
#include <QWidget>

enum class BevelKind { None, Lowered, Raised };

/// A container with bevels, optionally showing a one-line caption.
class TPanel : public QLabel {
    Q_OBJECT

public:
    explicit TPanel(QWidget* parent = nullptr);

    void setBevels(BevelKind outer, BevelKind inner);
    BevelKind bevelOuter() const { return outer_; }
    BevelKind bevelInner() const { return inner_; }
    /// Space between the outer and the inner bevel, in pixels.
    void setBorderWidth(int px);
    int borderWidth() const { return borderPx_; }
    /// Fill colour; an invalid colour leaves the parent's background showing.
    void setFillColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateMargins();

    BevelKind outer_ = BevelKind::Raised;
    BevelKind inner_ = BevelKind::None;
    int borderPx_ = 0;
};

/// An engraved line along one edge of its rectangle.
class TBevel : public QWidget {
    Q_OBJECT

public:
    enum class Edge { Top, Bottom, Left, Right };
    TBevel(Edge edge, QWidget* parent = nullptr);
    Edge edge() const { return edge_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Edge edge_;
};
