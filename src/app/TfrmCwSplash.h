#pragma once
// The splash window: shown for three seconds at program start and by About.
// While it is up the ready mark is off, and Start and the listen buttons do
// nothing.

#include "platform/TimerService.h"

#include <QPixmap>
#include <QWidget>

class QLabel;

/// The two marks the splash keeps for the main window.
struct FrameMarks {
    bool ready = false;          ///< off while a splash is up
    bool splashVisible = false;  ///< on while a splash is up
};

class TfrmCwSplash : public QWidget {
    Q_OBJECT
public:
    static constexpr TimeMs kShowMs = 3000;

    /// `keyPicture` is drawn in the middle (scaled to 288 × 216). The window
    /// deletes itself when its time is up.
    TfrmCwSplash(FrameMarks& marks, TimerService& timers, const QPixmap& keyPicture, QWidget* parent = nullptr);
    ~TfrmCwSplash() override;

    /// Shows the splash centred on the screen and in front of everything.
    void showCentred();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Image1 = nullptr;
    /// The program's version, where the home page's address would be.
    QLabel* lblVersion = nullptr;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void FormCreate();
    void Timer1Timer();

    FrameMarks& marks_;
    TimerService& timers_;
    TimerEventId timer1_ = 0;
};
