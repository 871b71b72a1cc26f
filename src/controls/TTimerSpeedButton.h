#pragma once
// A flat picture button that clicks again and again while it is held.
//
// A press arms the repeat timer with the initial pause; every tick after that
// waits the repeat pause and clicks, as long as the button is still down
// (moving the pointer off the button pauses the repeats until it comes back).
// Releasing over the button clicks once more, as any button does. The ticks
// come from the program's TimerService, so tests drive them in virtual time;
// without a service the button falls back to Qt's own timer.

#include <QAbstractButton>
#include <QPixmap>

#include <cstdint>

class QTimer;
class TimerService;

class TTimerSpeedButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE setTag)

public:
    /// The two timings: Slow for the spin-slider strip, Fast for TSpinButtonFast.
    enum class Timing { Slow, Fast };

    static constexpr uint32_t kSlowInitialPauseMs = 400;
    static constexpr uint32_t kSlowRepeatPauseMs = 100;
    static constexpr uint32_t kFastInitialPauseMs = 200;
    static constexpr uint32_t kFastRepeatPauseMs = 20;

    explicit TTimerSpeedButton(Timing timing = Timing::Slow, QWidget* parent = nullptr);
    ~TTimerSpeedButton() override;

    Timing timing() const { return timing_; }
    uint32_t initialPauseMs() const;
    uint32_t repeatPauseMs() const;

    /// The service whose ticks drive the repeats; nullptr: Qt's timer.
    /// The service must outlive the button.
    void setTimerService(TimerService* service);
    TimerService* timerService() const { return timerService_; }

    /// Repeat while held (set by the strip that owns the button).
    bool allowRepeat() const { return allowRepeat_; }
    void setAllowRepeat(bool on) { allowRepeat_ = on; }

    /// Draw the dotted focus rectangle (the strip shows its keyboard focus with it).
    bool focusRect() const { return focusRect_; }
    void setFocusRect(bool on);

    /// The picture drawn in the middle of the button.
    QPixmap Glyph() const { return glyph_; }
    void setGlyph(const QPixmap& glyph);

    /// One click without pressing: fires clicked(), as the keyboard does.
    void Click();

    /// Whether a repeat timer is armed (a press is being held).
    bool repeatArmed() const;

    int Tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void armTimer(uint32_t periodMs);
    void stopTimer();
    void repeatStep();

    Timing timing_;
    TimerService* timerService_ = nullptr;
    uint32_t timerEvent_ = 0;        // id at the TimerService, 0: none
    QTimer* qtTimer_ = nullptr;      // fallback without a service, created on first use
    uint32_t currentPeriodMs_ = 0;   // 0: timer stopped
    bool mouseHeld_ = false;         // the left button went down on us and is not yet up
    bool allowRepeat_ = false;
    bool focusRect_ = false;
    QPixmap glyph_;
    int tag_ = 0;
};
