/*
 * Runs the hold-to-repeat cycle of a button and paints it. A left press arms a timer with the
 * initial pause, the first tick switches it to the repeat pause, and release, disabling or
 * destruction stops it. armTimer and stopTimer hide which of the two tick sources is in use, and
 * currentPeriodMs_ is the shared mark of a running timer, with 0 meaning stopped. mouseHeld_ and
 * Qt's down state together decide whether a tick clicks.
 */
#include "controls/TTimerSpeedButton.h"

#include "platform/TimerService.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

TTimerSpeedButton::TTimerSpeedButton(Timing timing, QWidget* parent)
    : QAbstractButton(parent), timing_(timing)
{
    // The strip decides where the focus goes; the button itself never takes it.
    setFocusPolicy(Qt::NoFocus);
}

TTimerSpeedButton::~TTimerSpeedButton()
{
    // The callback given to the service captures this, so the event must be gone before the button
    // is.
    stopTimer();
}

uint32_t TTimerSpeedButton::initialPauseMs() const
{
    return timing_ == Timing::Slow ? kSlowInitialPauseMs : kFastInitialPauseMs;
}

uint32_t TTimerSpeedButton::repeatPauseMs() const
{
    return timing_ == Timing::Slow ? kSlowRepeatPauseMs : kFastRepeatPauseMs;
}

void TTimerSpeedButton::setTimerService(TimerService* service)
{
    if (service == timerService_)
        return;
    // stopTimer() clears the period, so it is saved first. A repeat in progress carries on with
    // the new source, its current pause starting afresh.
    bool running = currentPeriodMs_ != 0;
    uint32_t period = currentPeriodMs_;
    stopTimer();
    timerService_ = service;
    if (running)
        armTimer(period);
}

void TTimerSpeedButton::setFocusRect(bool on)
{
    if (focusRect_ == on)
        return;
    focusRect_ = on;
    update();
}

void TTimerSpeedButton::setGlyph(const QPixmap& glyph)
{
    glyph_ = glyph;
    update();
}

void TTimerSpeedButton::Click()
{
    // Only the signal is sent: the button is not shown as pressed and its checked state stays the
    // same.
    emit clicked(isChecked());
}

bool TTimerSpeedButton::repeatArmed() const
{
    return currentPeriodMs_ != 0;
}

QSize TTimerSpeedButton::sizeHint() const
{
    // The size is in logical pixels, so a high-resolution glyph does not enlarge the button.
    // Without a glyph the hint is 15 × 12.
    QSize glyph = glyph_.isNull() ? QSize(9, 6) : glyph_.deviceIndependentSize().toSize();
    return glyph + QSize(6, 6);
}

void TTimerSpeedButton::armTimer(uint32_t periodMs)
{
    // Must come first, as it resets the period and event id that are set below.
    stopTimer();
    currentPeriodMs_ = periodMs;
    if (timerService_) {
        timerEvent_ = timerService_->setEvent(periodMs, [this](TimerEventId id) {
            // A tick of an event that was replaced meanwhile is not ours any more.
            if (id == timerEvent_)
                repeatStep();
        });
        return;
    }
    if (!qtTimer_) {
        qtTimer_ = new QTimer(this);
        qtTimer_->setTimerType(Qt::PreciseTimer);
        connect(qtTimer_, &QTimer::timeout, this, &TTimerSpeedButton::repeatStep);
    }
    qtTimer_->start(int(periodMs));
}

void TTimerSpeedButton::stopTimer()
{
    if (timerEvent_ != 0 && timerService_)
        timerService_->killEvent(timerEvent_);
    timerEvent_ = 0;
    if (qtTimer_)
        qtTimer_->stop();
    currentPeriodMs_ = 0;
}

void TTimerSpeedButton::repeatStep()
{
    // On the Slow timing the first tick finds 400, not 100, and rearms; later ticks find 100 and
    // leave the timer running. Rearming comes before the click, so a handler that disables the
    // button can still stop the repeats.
    if (currentPeriodMs_ != repeatPauseMs())
        armTimer(repeatPauseMs());
    // With the pointer off the button it is not down: the repeats pause
    // until the pointer comes back.
    if (!isDown() || !mouseHeld_)
        return;
    try {
        Click();
    } catch (...) {
        // Without this, a handler that throws would be called again at every tick.
        stopTimer();
        throw;
    }
}

void TTimerSpeedButton::mousePressEvent(QMouseEvent* event)
{
    QAbstractButton::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !isDown())
        return;
    mouseHeld_ = true;
    if (allowRepeat_)
        armTimer(initialPauseMs());
}

void TTimerSpeedButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before the base sends its click, so a tick that arrives while the handlers run adds
    // no repeat.
    if (event->button() == Qt::LeftButton)
        mouseHeld_ = false;
    // The base clicks once when the pointer is released over the button.
    QAbstractButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        stopTimer();
}

void TTimerSpeedButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // A button disabled while it is held never sees the release.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        mouseHeld_ = false;
        stopTimer();
    }
}

void TTimerSpeedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    // The style must not draw its own focus mark; focusRect_ alone decides on one.
    option.state &= ~QStyle::State_HasFocus;
    option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);

    int shift = isDown() ? 1 : 0;
    if (!glyph_.isNull()) {
        QPixmap picture = isEnabled()
            ? glyph_
            : style()->generatedIconPixmap(QIcon::Disabled, glyph_, &option);
        QSize size = glyph_.deviceIndependentSize().toSize();
        QPoint at((width() - size.width()) / 2 + shift, (height() - size.height()) / 2 + shift);
        painter.drawPixmap(at, picture);
    }

    if (focusRect_) {
        QRect mark = rect().adjusted(3, 3, -3, -3).translated(shift, shift);
        painter.setPen(QPen(palette().color(QPalette::ButtonText), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen paints one pixel beyond the rectangle's width and height, so it is
        // shrunk by one to stay inside mark.
        painter.drawRect(mark.adjusted(0, 0, -1, -1));
    }
}
