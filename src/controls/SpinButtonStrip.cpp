/*
 * Builds the two buttons, passes their clicks on as upClicked and downClicked, and decides where
 * the keyboard focus goes. A left press is seen by the event filter before the button handles it;
 * buttonPressed then moves the mark and after it the focus. Keys take the other way, through Click
 * on the same buttons. Both ways share focusedButton_, which is set in the constructor and is
 * never null afterwards.
 */
#include "controls/SpinButtonStrip.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

SpinButtonStrip::SpinButtonStrip(TTimerSpeedButton::Timing timing, QPixmap defaultUp,
                                 QPixmap defaultDown, QWidget* parent)
    : QWidget(parent), defaultUp_(std::move(defaultUp)), defaultDown_(std::move(defaultDown))
{
    // Not a tab stop unless asked for; a click alone never focuses the strip.
    setFocusPolicy(Qt::NoFocus);
    // Qt no longer clears the background, so paintEvent has to fill the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);

    upButton_ = new TTimerSpeedButton(timing, this);
    downButton_ = new TTimerSpeedButton(timing, this);
    for (TTimerSpeedButton* b : {upButton_, downButton_}) {
        b->setAllowRepeat(true);
        watchPresses(b);
    }
    upButton_->setGlyph(defaultUp_);
    downButton_->setGlyph(defaultDown_);
    connect(upButton_, &QAbstractButton::clicked, this, &SpinButtonStrip::upClicked);
    connect(downButton_, &QAbstractButton::clicked, this, &SpinButtonStrip::downClicked);
    focusedButton_ = upButton_;
    // A widget not yet shown gets its resize event later, so this does not reach the pure virtual
    // AdjustButtons; TSpinButtonFast calls it from its own constructor.
    resize(20, 25);
}

QPixmap SpinButtonStrip::UpGlyph() const
{
    return upButton_->Glyph();
}

void SpinButtonStrip::setUpGlyph(const QPixmap& glyph)
{
    upButton_->setGlyph(glyph.isNull() ? defaultUp_ : glyph);
}

QPixmap SpinButtonStrip::DownGlyph() const
{
    return downButton_->Glyph();
}

void SpinButtonStrip::setDownGlyph(const QPixmap& glyph)
{
    downButton_->setGlyph(glyph.isNull() ? defaultDown_ : glyph);
}

bool SpinButtonStrip::TabStop() const
{
    return (focusPolicy() & Qt::TabFocus) != 0;
}

void SpinButtonStrip::setTabStop(bool on)
{
    // Tab focus only: pressing a button moves the focus by the rules of
    // buttonPressed, not by Qt's click-to-focus.
    setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus);
}

void SpinButtonStrip::setTimerService(TimerService* service)
{
    // Finds the buttons by parent, so one that a subclass adds directly to the strip is driven
    // too.
    for (TTimerSpeedButton* b : findChildren<TTimerSpeedButton*>(Qt::FindDirectChildrenOnly))
        b->setTimerService(service);
}

QSize SpinButtonStrip::sizeHint() const
{
    return {20, 25};
}

bool SpinButtonStrip::canTakeFocus(const QWidget* widget) const
{
    return widget->isVisible() && widget->isEnabled();
}

// A strip that is no tab stop, is hidden or is disabled leaves the mark where it is.
void SpinButtonStrip::SetFocusedButton(TTimerSpeedButton* button)
{
    if (!TabStop() || !canTakeFocus(this) || button == focusedButton_)
        return;
    focusedButton_->setFocusRect(false);
    focusedButton_ = button;
    // Without the focus only the choice is stored; focusInEvent draws the mark later.
    if (hasFocus())
        focusedButton_->setFocusRect(true);
    update();
}

void SpinButtonStrip::buttonPressed(TTimerSpeedButton* button)
{
    // The mark moves before the focus, so that focusInEvent already finds the pressed button.
    SetFocusedButton(button);
    // A QPointer turns null when the control is deleted; the strip itself is then the only
    // candidate.
    QWidget* target = focusControl_;
    if (target && (target->focusPolicy() & Qt::TabFocus) && canTakeFocus(target) && !target->hasFocus())
        target->setFocus(Qt::MouseFocusReason);
    else if (TabStop() && !hasFocus() && canTakeFocus(this))
        setFocus(Qt::MouseFocusReason);
}

void SpinButtonStrip::watchPresses(TTimerSpeedButton* button)
{
    button->installEventFilter(this);
}

bool SpinButtonStrip::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (auto* button = qobject_cast<TTimerSpeedButton*>(watched); button && button->parent() == this)
            buttonPressed(button);
    }
    // The base answers false, so the press goes on to the button.
    return QWidget::eventFilter(watched, event);
}

void SpinButtonStrip::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        // Moved before the click, so whoever handles upClicked already sees the new focusedButton.
        SetFocusedButton(upButton_);
        upButton_->Click();
        break;
    case Qt::Key_Down:
        SetFocusedButton(downButton_);
        downButton_->Click();
        break;
    case Qt::Key_Space:
        focusedButton_->Click();
        break;
    default:
        QWidget::keyPressEvent(event);
        // Leaves without accept(), so that a key not used here can go on to the parent.
        return;
    }
    event->accept();
}

void SpinButtonStrip::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    focusedButton_->setFocusRect(true);
}

void SpinButtonStrip::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    focusedButton_->setFocusRect(false);
}

void SpinButtonStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // AdjustButtons may itself resize the strip, as TSpinButtonFast does below 15 pixels, and come
    // back through here; it must settle on a size or the calls never end.
    AdjustButtons();
}

void SpinButtonStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
}
