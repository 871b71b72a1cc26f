// The real timer service when its GUI thread stalls: without a limit the
// ticks that fell due arrive late with their nominal times; with one, no
// handler ever sees a nominal time further behind than the limit.

#include "platform/RealTimerService.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <ctime>
#include <memory>
#include <vector>

namespace {

struct Tick {
    TimeMs nominalMs;
    TimeMs actualMs;
};

// The window thread is blocked for `forMs` inside a handler: the stall under test.
void blockFor(TimeMs forMs)
{
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_nsec += long(forMs) * 1'000'000L;
    until.tv_sec += until.tv_nsec / 1'000'000'000L;
    until.tv_nsec %= 1'000'000'000L;
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
}

std::vector<Tick> ticksAroundAStall(std::optional<TimeMs> maxLagMs, TimeMs& startMs)
{
    static int argc = 1;
    static char name[] = "timer-stall-test";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);

    RealTimerService timers;
    timers.setMaxLagMs(maxLagMs);
    std::vector<Tick> ticks;
    startMs = timers.nowMs();
    TimerEventId id = timers.setEvent(10, [&](TimerEventId) {
        ticks.push_back({timers.nowMs(), RealTimerService::monotonicMs()});
        if (ticks.size() == 3)
            blockFor(100);
    });
    while (ticks.size() < 20)
        timers.processMessages();
    timers.killEvent(id);
    return ticks;
}

TEST(RealTimerServiceStall, WithoutALimitLateTicksKeepTheirNominalTimes)
{
    TimeMs start = 0;
    std::vector<Tick> ticks = ticksAroundAStall(std::nullopt, start);
    for (size_t i = 0; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i].nominalMs, start + 10 * TimeMs(i + 1)) << "tick " << i;
    // The ticks that fell due in the stall came in a burst, each far behind.
    EXPECT_GE(ticks[3].actualMs - ticks[3].nominalMs, 60);
}

TEST(RealTimerServiceStall, WithALimitNoHandlerSeesATimeFurtherBehind)
{
    TimeMs start = 0;
    std::vector<Tick> ticks = ticksAroundAStall(TimeMs(20), start);
    // Before the stall the ticks keep the exact grid, unless the machine is
    // so loaded that a tick already came later than the limit (then it was
    // re-based like any other late tick).
    if (ticks[0].actualMs - (start + 10) < 10) {
        EXPECT_EQ(ticks[0].nominalMs, start + 10);
    }
    // The first tick after the stall sees the actual time, not its 100 ms old
    // nominal one; from there on time never goes back and never lags more
    // than the limit.
    EXPECT_GE(ticks[3].nominalMs, ticks[2].nominalMs + 100);
    // The handler reads the actual time a little after the service applied
    // the limit; on a loaded machine the thread may be preempted in between,
    // so allow for that (still far below the 90 ms a burst tick lags).
    constexpr TimeMs kSchedulingSlackMs = 40;
    for (size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_LE(ticks[i].actualMs - ticks[i].nominalMs, 20 + kSchedulingSlackMs) << "tick " << i;
        if (i > 0) {
            EXPECT_GE(ticks[i].nominalMs, ticks[i - 1].nominalMs) << "tick " << i;
        }
    }
}

} // namespace
