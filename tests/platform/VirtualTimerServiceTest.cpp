/*
 * Drives a virtual clock through timers, one-shot calls and posted actions, and checks the times
 * its handlers read. Handlers append the clock's time to local vectors, which are compared with
 * exact lists once the clock has been run to a chosen end. No real time is waited for, so the
 * expected values are exact.
 */
#include "platform/VirtualTimerService.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(VirtualTimerService, TimeJumpsToTheNextDeadlineOnlyWhenNothingIsPending)
{
    VirtualTimerService clock(1000);
    std::vector<std::pair<char, TimeMs>> seen;
    clock.setEvent(30, [&](TimerEventId) { seen.emplace_back('a', clock.nowMs()); });
    clock.callAt(1045, [&] { seen.emplace_back('b', clock.nowMs()); });
    clock.post([&] { seen.emplace_back('p', clock.nowMs()); });
    clock.processMessages();   // the posted action first, without moving time
    EXPECT_EQ(clock.actualNowMs(), 1000);
    EXPECT_FALSE(clock.processPending());
    clock.runUntil(1090);
    // The 30 ms period counts from 1000, so the call at 1045 does not shift the grid, and the tick
    // at exactly 1090 still runs.
    EXPECT_EQ(seen, (std::vector<std::pair<char, TimeMs>>{{'p', 1000}, {'a', 1030}, {'b', 1045}, {'a', 1060}, {'a', 1090}}));
}

TEST(VirtualTimerService, LateTicksKeepTheirNominalTimesAndKillDropsQueuedOnes)
{
    VirtualTimerService clock(0);
    std::vector<TimeMs> a, b;
    TimerEventId idA = clock.setEvent(10, [&](TimerEventId) { a.push_back(clock.nowMs()); });
    clock.setEvent(10, [&](TimerEventId) { b.push_back(clock.nowMs()); });
    clock.callAt(5, [&] {
        clock.spend(32);   // a slow handler: ticks at 10, 20, 30 fall due meanwhile
        EXPECT_EQ(clock.nowMs(), 5) << "inside a handler, now is its nominal time";
    });
    // Already overdue when the slow handler ends at 5 + 32 = 37, yet it runs after the ticks for
    // 30, so only a's tick at 40 is lost.
    clock.callAt(36, [&] { clock.killEvent(idA); });
    clock.runUntil(40);
    EXPECT_EQ(a, (std::vector<TimeMs>{10, 20, 30}));
    EXPECT_EQ(b, (std::vector<TimeMs>{10, 20, 30, 40}));
}

TEST(VirtualTimerService, APumpingHandlerSeesTheRealVirtualTime)
{
    VirtualTimerService clock(0);
    clock.setEvent(10, [](TimerEventId) {});
    TimeMs after = -1;
    clock.callAt(5, [&] {
        // Nothing is pending at 5, so this nested call moves time to the tick at 10.
        clock.processMessages();   // a long-running handler waits for the next tick
        after = clock.nowMs();
    });
    clock.runUntil(20);
    EXPECT_EQ(after, 10);
}

TEST(VirtualTimerService, WaitingWithNothingScheduledIsReported)
{
    VirtualTimerService clock(0);
    EXPECT_THROW(clock.processMessages(), VirtualClockStalled);
}

TEST(VirtualTimerService, TimeOfDayMovesWithTheClock)
{
    VirtualTimerService clock(0, 0.25);
    clock.callAt(3'600'000, [] {});
    clock.runUntil(3'600'000);
    // 3,600,000 ms is one hour, 1/24 of a day.
    EXPECT_DOUBLE_EQ(clock.timeOfDay(), 0.25 + 1.0 / 24);
    // Periods of 0 and 70000 ms are refused with id 0.
    EXPECT_EQ(clock.setEvent(0, [](TimerEventId) {}), 0u);
    EXPECT_EQ(clock.setEvent(70000, [](TimerEventId) {}), 0u);
}

} // namespace
