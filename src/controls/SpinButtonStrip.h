#pragma once
// What the two button strips share: an up and a down button with auto-repeat,
// the button that carries the keyboard focus mark, the control that takes the
// focus when a button is pressed, and the keyboard (Up, Down, Space) while
// the strip itself has the focus.
//
// A strip is a tab stop when its focus policy includes Qt::TabFocus
// (setTabStop); a mouse press never focuses it by itself, the press handling
// below decides where the focus goes.

#include "controls/TTimerSpeedButton.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class TimerService;

class SpinButtonStrip : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE setTag)
    Q_PROPERTY(bool TabStop READ TabStop WRITE setTabStop)

public:
    /// Pictures of the two buttons; a null pixmap loads the built-in glyph.
    QPixmap UpGlyph() const;
    void setUpGlyph(const QPixmap& glyph);
    QPixmap DownGlyph() const;
    void setDownGlyph(const QPixmap& glyph);

    /// The control that receives the focus when a button is pressed.
    QWidget* FocusControl() const { return focusControl_; }
    void setFocusControl(QWidget* control) { focusControl_ = control; }

    bool TabStop() const;
    void setTabStop(bool on);

    /// Drives the repeat timers of both buttons.
    void setTimerService(TimerService* service);

    int Tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    TTimerSpeedButton* upButton() const { return upButton_; }
    TTimerSpeedButton* downButton() const { return downButton_; }
    /// The button that carries the focus mark while the strip has the focus.
    TTimerSpeedButton* focusedButton() const { return focusedButton_; }

    QSize sizeHint() const override;

signals:
    /// A click or an auto-repeat of the up (left) button.
    void upClicked();
    /// A click or an auto-repeat of the down (right) button.
    void downClicked();

protected:
    SpinButtonStrip(TTimerSpeedButton::Timing timing, QPixmap defaultUp, QPixmap defaultDown,
                    QWidget* parent);

    /// Makes `button` the focusedButton (only for a strip that can take the focus).
    void SetFocusedButton(TTimerSpeedButton* button);
    /// A left press on one of the strip's buttons: focus mark and focus.
    void buttonPressed(TTimerSpeedButton* button);

    /// Places the buttons; called on every size change.
    virtual void AdjustButtons() = 0;

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void watchPresses(TTimerSpeedButton* button);
    bool canTakeFocus(const QWidget* widget) const;

    TTimerSpeedButton* upButton_ = nullptr;
    TTimerSpeedButton* downButton_ = nullptr;
    TTimerSpeedButton* focusedButton_ = nullptr;

private:
    QPixmap defaultUp_;
    QPixmap defaultDown_;
    QPointer<QWidget> focusControl_;
    int tag_ = 0;
};
