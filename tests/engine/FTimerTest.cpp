/*
 * Runs TFTimer on a virtual clock and compares the exact times of its ticks. The clock and the
 * registry are shared by the timers of a test, and handlers append to one list of tick times.
 * Writing the interval, the enabled flag or the handler decides when a period begins, so the order
 * of these calls sets the expected numbers. A new timer is already enabled, which is why several
 * tests never call setEnabled. The last tests cover the slot limit, throwing handlers and a
 * service that refuses events.
 */
#include "engine/FTimer.h"
#include "platform/VirtualTimerService.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The registry is built on the clock, so the clock must stay declared before it.
class FTimerTest : public ::testing::Test {
protected:
    VirtualTimerService clock{0};
    FTimerRegistry registry{clock};
    std::vector<TimeMs> ticks;

    // The returned handler captures the fixture and logs the clock's nowMs at each tick.
    std::function<void()> recorder()
    {
        return [this] { ticks.push_back(clock.nowMs()); };
    }
};

TEST_F(FTimerTest, FirstTickOneIntervalAfterEnablingAndThenPeriodic)
{
    TFTimer t(registry);
    t.setEnabled(false);
    t.setInterval(30);
    t.setOnTimer(recorder());
    clock.runUntil(100);
    EXPECT_TRUE(ticks.empty()) << "writing Interval while disabled only stores it";
    // Enabled at 100 with an interval of 30, the first tick comes at 130, not at once.
    t.setEnabled(true);
    clock.runUntil(200);
    EXPECT_EQ(ticks, (std::vector<TimeMs>{130, 160, 190}));
}

TEST_F(FTimerTest, IntervalZeroIsStoredAsMinTime)
{
    TFTimer t(registry);
    t.setOnTimer(recorder());
    t.setInterval(0);
    EXPECT_EQ(t.Interval(), t.MinTime());
    EXPECT_EQ(t.MinTime(), 1);
    clock.runUntil(3);
    EXPECT_EQ(ticks, (std::vector<TimeMs>{1, 2, 3}));
}

TEST_F(FTimerTest, EnabledWithoutHandlerCreatesNoEventUntilOneIsAssigned)
{
    TFTimer t(registry);
    t.setInterval(10);
    t.setEnabled(true);
    EXPECT_EQ(t.eventId(), 0u);
    clock.runUntil(25);
    // The period counts from this assignment at 25, not from setEnabled at 0, which gives 35 and
    // 45.
    t.setOnTimer(recorder());
    EXPECT_NE(t.eventId(), 0u);
    clock.runUntil(50);
    EXPECT_EQ(ticks, (std::vector<TimeMs>{35, 45}));
}

TEST_F(FTimerTest, EveryWriteRestartsThePeriodFromNow)
{
    TFTimer t(registry);
    t.setInterval(100);
    t.setOnTimer(recorder());
    // Without a restart the ticks after 100 would fall at 200, 300 and 400; restarted at 150 they
    // fall at 250 and 350.
    clock.callAt(150, [&] { t.setInterval(100); });   // the same value restarts it too
    clock.runUntil(400);
    EXPECT_EQ(ticks, (std::vector<TimeMs>{100, 250, 350}));
}

TEST_F(FTimerTest, QueuedTickOfAReplacedEventIsNeverDelivered)
{
    TFTimer t(registry);
    t.setInterval(500);
    t.setOnTimer(recorder());
    // A slow handler lets the 500 ms tick fall due while it runs, so that the
    // tick sits in the queue when the interval is changed to 20 ms. The new
    // period counts from the handler's nominal time, 450.
    clock.callAt(450, [&] {
        clock.spend(100);
        t.setInterval(20);
    });
    clock.runUntil(600);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front(), 470);
    // A stray tick of the old event at 500 would leave (500 - 450) % 20 = 10 and be caught here.
    for (TimeMs when : ticks)
        EXPECT_EQ((when - 450) % 20, 0) << "a tick of the old 500 ms event at " << when;
}

TEST_F(FTimerTest, CountdownDeliversThatManyTicksThenMinusOneRestarts)
{
    TFTimer t(registry);
    t.setInterval(10);
    t.setOnTimer(recorder());
    t.setCountdown(3);
    clock.runUntil(100);
    EXPECT_EQ(ticks, (std::vector<TimeMs>{10, 20, 30}));
    EXPECT_NE(t.eventId(), 0u) << "the event keeps running, its ticks are swallowed";
    // The event has kept its 10 ms rhythm meanwhile, so lifting the countdown at 100 adds the
    // ticks at 110 and 120 to the three before.
    t.setCountdown(-1);
    clock.runUntil(125);
    EXPECT_EQ(ticks.size(), 5u);
    EXPECT_EQ(ticks.back(), 120);
}

TEST_F(FTimerTest, TenInstancesAtMostAndAFreedSlotIsReused)
{
    std::vector<std::unique_ptr<TFTimer>> timers;
    for (int i = 0; i < 10; ++i) {
        timers.push_back(std::make_unique<TFTimer>(registry));
        EXPECT_EQ(timers.back()->slotNumber(), i + 1);
    }
    try {
        TFTimer eleventh(registry);
        FAIL() << "an eleventh timer was constructed";
    } catch (const EOutOfResources& e) {
        EXPECT_STREQ(e.what(), "Maximum of 10 FTimers!");
    }
    // The refused constructor must not leave itself counted.
    EXPECT_EQ(registry.instanceCount, 10);
    // Index 3 holds slot 4, and the next timer must take that gap.
    timers[3].reset();
    TFTimer again(registry);
    EXPECT_EQ(again.slotNumber(), 4);
}

TEST_F(FTimerTest, ExceptionInHandlerIsShownAndTheTimerGoesOn)
{
    std::vector<std::string> shown;
    // The registry hands a handler's exception to this display, so it doesn't leave runUntil and
    // the period continues at 20 and 30.
    registry.setExceptionDisplay([&](const std::exception& e) { shown.push_back(e.what()); });
    TFTimer t(registry);
    t.setInterval(10);
    int calls = 0;
    t.setOnTimer([&] {
        ++calls;
        throw std::runtime_error("boom");
    });
    clock.runUntil(30);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(shown, (std::vector<std::string>{"boom", "boom", "boom"}));
}

TEST_F(FTimerTest, RefusedEventRaisesAndLeavesNoEvent)
{
    // The device refuses periods above its maximum; the timer's own maximum
    // is 65535, so a service with a smaller one shows the failure path.
    class Picky : public TimerService {
    public:
        TimeMs nowMs() const override { return 0; }
        double timeOfDay() const override { return 0; }
        // An event id of 0 stands for a refused event.
        TimerEventId setEvent(uint32_t, TickHandler) override { return 0; }
        void killEvent(TimerEventId) override {}
        TimerEventId callAt(TimeMs, Action) override { return 0; }
        void post(Action) override {}
        void processMessages() override {}
        bool processPending() override { return false; }
        bool isVirtual() const override { return true; }
    } picky;
    FTimerRegistry r(picky);
    TFTimer t(r);
    // Disabled before the handler is assigned, because an enabled timer creates its event on that
    // assignment and would throw outside the try block.
    t.setEnabled(false);
    t.setOnTimer([] {});
    try {
        t.setEnabled(true);
        FAIL() << "no exception";
    } catch (const EOutOfResources& e) {
        EXPECT_STREQ(e.what(), "Timer event was not created");
    }
    EXPECT_EQ(t.eventId(), 0u);
}

} // namespace
