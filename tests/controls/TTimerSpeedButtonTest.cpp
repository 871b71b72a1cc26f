// The auto-repeat button in virtual time: the two timings, pausing while the
// pointer is off the button, and the one click on release over it.
#include "controls/TTimerSpeedButton.h"

#include "ControlsTestSupport.h"
#include "platform/VirtualTimerService.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Timing = TTimerSpeedButton::Timing;

// Each test builds its button with make(), sends mouse events through press(), moveTo() and
// release(), and moves time on with clock.runUntil(), so repeats come at exact milliseconds and
// can be counted. The button and its spy are null until make() has run.
class TimerSpeedButtonTest : public ::testing::Test {
protected:
    void make(Timing timing, bool allowRepeat = true)
    {
        button = new TTimerSpeedButton(timing, &host);
        button->setGeometry(10, 10, 40, 20);
        button->setAllowRepeat(allowRepeat);
        // Set before any press, so the repeats are timed by the virtual clock and none depends on
        // real waiting.
        button->setTimerService(&clock);
        button->show();
        clicks = std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked);
    }
    void press() { QTest::mousePress(button, Qt::LeftButton, {}, centreOf(button)); }
    void release(QPoint at) { QTest::mouseRelease(button, Qt::LeftButton, {}, at); }
    void moveTo(QPoint at) { QTest::mouseMove(button, at); }

    VirtualTimerService clock;   // outlives the controls on the host
    TestHost host;
    TTimerSpeedButton* button = nullptr;
    std::unique_ptr<QSignalSpy> clicks;
};

struct HoldCase {
    Timing timing;
    // An absolute clock time that doubles as the hold length, because the press comes at time 0.
    TimeMs holdMs;
    // Counts the repeats alone; the click that the release adds is checked on top of it.
    int clicksWhileHeld;
};

class HoldTest : public TimerSpeedButtonTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(HoldTest, RepeatsAfterTheInitialPauseAndClicksOnRelease)
{
    const HoldCase& c = GetParam();
    make(c.timing);
    press();
    clock.runUntil(c.holdMs);
    EXPECT_EQ(clicks->count(), c.clicksWhileHeld);
    release(centreOf(button));
    EXPECT_EQ(clicks->count(), c.clicksWhileHeld + 1);
    EXPECT_FALSE(button->repeatArmed());
    // Another second is long enough for a timer still running to show: at the slow timing it would
    // add about ten clicks.
    clock.runUntil(c.holdMs + 1000);
    EXPECT_EQ(clicks->count(), c.clicksWhileHeld + 1) << "repeats after release";
}

// Cases sit on both sides of the first repeat, 399 and 400 or 199 and 200. The long holds give 1 +
// (1000 - 400) / 100 = 7 and 1 + (1000 - 200) / 20 = 41.
INSTANTIATE_TEST_SUITE_P(Table, HoldTest, ::testing::Values(
    HoldCase{Timing::Slow, 0, 0},       // a short click: exactly one click, on release
    HoldCase{Timing::Slow, 399, 0},
    HoldCase{Timing::Slow, 400, 1},
    HoldCase{Timing::Slow, 499, 1},
    HoldCase{Timing::Slow, 1000, 7},    // 400, 500, ..., 1000
    HoldCase{Timing::Fast, 0, 0},
    HoldCase{Timing::Fast, 199, 0},
    HoldCase{Timing::Fast, 200, 1},
    HoldCase{Timing::Fast, 219, 1},
    HoldCase{Timing::Fast, 1000, 41}    // 200, 220, ..., 1000
));

TEST_F(TimerSpeedButtonTest, RepeatTimesFollowTheTiming)
{
    make(Timing::Slow);
    std::vector<TimeMs> at;
    QObject::connect(button, &QAbstractButton::clicked, [&] { at.push_back(clock.nowMs()); });
    press();
    // Stops between the ticks at 700 and 800, so the last expected entry does not hang on a
    // boundary.
    clock.runUntil(750);
    EXPECT_EQ(at, (std::vector<TimeMs>{400, 500, 600, 700}));
}

TEST_F(TimerSpeedButtonTest, PointerOffTheButtonPausesTheRepeats)
{
    make(Timing::Slow);
    press();
    clock.runUntil(450);
    ASSERT_EQ(clicks->count(), 1);
    moveTo(QPoint(-20, -20));
    EXPECT_FALSE(button->isDown());
    clock.runUntil(850);
    EXPECT_EQ(clicks->count(), 1);
    moveTo(centreOf(button));
    // Coming back at 850 neither clicks at once nor starts a new initial pause. The ticks keep
    // their old grid; a 100 ms interval counted from the return would give only one click by 1000,
    // at 950.
    clock.runUntil(1000);   // ticks at 900 and 1000
    EXPECT_EQ(clicks->count(), 3);
    release(centreOf(button));
    EXPECT_EQ(clicks->count(), 4);
}

TEST_F(TimerSpeedButtonTest, ReleaseOffTheButtonGivesNoClick)
{
    make(Timing::Fast);
    press();
    clock.runUntil(210);
    moveTo(QPoint(-20, -20));
    release(QPoint(-20, -20));
    // This one click is the repeat at 200, before the pointer left; the release adds none.
    EXPECT_EQ(clicks->count(), 1);
    EXPECT_FALSE(button->repeatArmed());
}

TEST_F(TimerSpeedButtonTest, WithoutRepeatOnlyTheReleaseClicks)
{
    make(Timing::Slow, false);
    press();
    // With repeats allowed, the same hold would already have given 7 clicks.
    clock.runUntil(1000);
    EXPECT_EQ(clicks->count(), 0);
    EXPECT_FALSE(button->repeatArmed());
    release(centreOf(button));
    EXPECT_EQ(clicks->count(), 1);
}

TEST_F(TimerSpeedButtonTest, DisablingAHeldButtonStopsTheTimer)
{
    make(Timing::Fast);
    press();
    clock.runUntil(200);
    ASSERT_EQ(clicks->count(), 1);
    button->setEnabled(false);
    EXPECT_FALSE(button->repeatArmed());
    // No release is sent, so disabling alone must end the repeats; a timer left running would add
    // 15 clicks between 220 and 500.
    clock.runUntil(500);
    EXPECT_EQ(clicks->count(), 1);
}

TEST_F(TimerSpeedButtonTest, AnErrorInTheClickStopsTheRepeatsAndPassesOn)
{
    make(Timing::Fast);
    QObject::connect(button, &QAbstractButton::clicked, [] { throw std::runtime_error("step failed"); });
    press();
    // The first repeat at 200 runs the throwing handler inside runUntil(), which is why the
    // exception surfaces here.
    EXPECT_THROW(clock.runUntil(300), std::runtime_error);
    EXPECT_FALSE(button->repeatArmed());
}

TEST_F(TimerSpeedButtonTest, FocusRectangleIsInsetByThreeAndFollowsThePress)
{
    make(Timing::Slow);
    // Every pixel the mark changes lies on the outline of the button's
    // rectangle shrunk by 3, moved by `shift`; and it changes some.
    auto markLiesOnInsetOutline = [&](int shift) {
        button->setFocusRect(false);
        QImage plain = button->grab().toImage();
        button->setFocusRect(true);
        QImage marked = button->grab().toImage();
        // For the 40 by 20 button this spans x 3 to 36 and y 3 to 16, or 4 to 37 and 4 to 17 with
        // a shift of 1. Image pixels match these widget coordinates only at a device pixel ratio
        // of 1.
        QRect inset = button->rect().adjusted(3, 3, -3, -3).translated(shift, shift);
        int changed = 0;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                if (plain.pixel(x, y) == marked.pixel(x, y))
                    continue;
                ++changed;
                bool onOutline = inset.contains(x, y)
                    && (x == inset.left() || x == inset.right() || y == inset.top() || y == inset.bottom());
                if (!onOutline)
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y;
            }
        }
        // Without this check, a button that draws no mark would pass, since there would be no
        // stray pixel to find.
        if (changed == 0)
            return ::testing::AssertionFailure() << "no mark drawn";
        return ::testing::AssertionSuccess();
    };
    EXPECT_TRUE(markLiesOnInsetOutline(0));
    button->setDown(true);
    EXPECT_TRUE(markLiesOnInsetOutline(1));
}

} // namespace
