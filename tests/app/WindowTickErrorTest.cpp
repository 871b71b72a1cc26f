// What escapes a tick handler of the window's timers reaches the user in a
// message box, once per kind of error, and the timer keeps ticking.

#include "WindowTestSupport.h"

#include "engine/FTimer.h"

#include <QMessageBox>

#include <stdexcept>

using namespace Qt::StringLiterals;

// The handler throws on every tick, a logic_error on ticks 10, 20, 30 and 40 and a runtime_error
// on the rest. Still the list ends with two texts, in the order in which the kinds first occurred:
// tick 1, then tick 10.
TEST_F(WindowTest, AThrowingTickHandlerReachesTheMessageDisplayOncePerKindOfError)
{
    QStringList shown;
    window->tickErrors.show = [&shown](const QString& text) { shown << text; };

    TFTimer timer(window->engine().timerRegistry);
    timer.setInterval(5);
    int ticks = 0;
    timer.setOnTimer([&ticks] {
        ++ticks;
        if (ticks % 10 == 0)
            throw std::logic_error("the pattern is longer than eight symbols");
        throw std::runtime_error("the sound device went away");
    });
    timers.runUntil(timers.nowMs() + 200);

    EXPECT_EQ(ticks, 40) << "the timer stopped after an error";
    EXPECT_EQ(shown, (QStringList{u"the sound device went away"_s, u"the pattern is longer than eight symbols"_s}));
}

// The show hook stays as the window set it, so the first throw opens the real box. A box that
// waited for an answer would hold up runUntil, and the count would not reach 10.
TEST_F(WindowTest, ATickErrorIsShownInAMessageBoxThatDoesNotStopTheTicks)
{
    TFTimer timer(window->engine().timerRegistry);
    timer.setInterval(5);
    int ticks = 0;
    timer.setOnTimer([&ticks] {
        ++ticks;
        throw std::runtime_error("the sound device went away");
    });
    timers.runUntil(timers.nowMs() + 50);

    EXPECT_EQ(ticks, 10);
    const QList<QMessageBox*> boxes = window->findChildren<QMessageBox*>(u"tickError"_s);
    // front() needs a list that is not empty, so a missing box has to end the test here.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.front()->isVisible());
    EXPECT_EQ(boxes.front()->text(), u"the sound device went away"_s);
    EXPECT_EQ(boxes.front()->icon(), QMessageBox::Critical);
    boxes.front()->close();
}
