// Send mode on the virtual clock: it wakes only when something falls due,
// and the timeout's pass falls on its exact millisecond.

#include "KeyingTestSupport.h"

#include "engine/MorseEngine.h"
#include "keying/SendMode.h"
#include "platform/VirtualTimerService.h"
#include "support/RecordingBus.h"

#include <gtest/gtest.h>

namespace {

TEST(SendMode, WakesForTheTimeoutAndTheScreenAndOnlyOnceASecondInALongPause)
{
    VirtualTimerService timers;
    timers.setPumpQtEvents(false);
    RecordingBus bus(timers);
    MorseEngine engine(timers, bus);
    SendMode send(engine);
    RecordingDisplay display;
    send.decoder.setDisplay(&display);
    send.begin(false, false);
    EXPECT_EQ(send.nextWakeMs(), 0);   // armed: nothing to count yet

    const TimeMs t0 = timers.nowMs() + 100;
    timers.runUntil(t0);
    send.keyEdge(true, t0);
    EXPECT_EQ(send.nextWakeMs(), t0 + SendMode::kDisplayPeriodMs);   // the trace moves
    timers.runUntil(t0 + 100);
    send.keyEdge(false, t0 + 100);

    // The character ends by the timeout exactly 2 × 200 + 1 ms after the key
    // went up, however the screen's wake-ups fall.
    std::vector<TimeMs> wakes;
    while (send.nextWakeMs() != 0 && send.nextWakeMs() < t0 + 3000) {
        wakes.push_back(send.nextWakeMs());
        timers.runUntil(send.nextWakeMs());
    }
    EXPECT_NE(std::find(wakes.begin(), wakes.end(), t0 + 100 + 401), wakes.end());
    // The space after it by the next timeout, 401 ms later.
    EXPECT_NE(std::find(wakes.begin(), wakes.end(), t0 + 100 + 802), wakes.end());
    EXPECT_EQ(display.log, "E ");
    // Once the trace stands still (7 × 200 ms after the key went up) send
    // mode only wakes now and then to count the milliseconds of the pause.
    const TimeMs stillFrom = t0 + 100 + 1401 + SendMode::kDisplayPeriodMs;
    EXPECT_LE(wakes.size(), size_t(1400 / SendMode::kDisplayPeriodMs + 10));
    EXPECT_GE(send.nextWakeMs(), stillFrom);
    const size_t before = wakes.size();
    const TimeMs t1 = t0 + 100 + 600'000;   // ten minutes later the key goes down
    while (send.nextWakeMs() != 0 && send.nextWakeMs() < t1) {
        wakes.push_back(send.nextWakeMs());
        timers.runUntil(send.nextWakeMs());
    }
    EXPECT_LE(wakes.size() - before, size_t(600'000 / SendMode::kIdleCountPeriodMs + 1));
    timers.runUntil(t1);
    // Little is left to count before the sidetone starts.
    EXPECT_LE(t1 - send.loop.countedToMs(), SendMode::kIdleCountPeriodMs);
    const size_t writes = bus.writes.size();
    send.keyEdge(true, t1);
    EXPECT_GT(bus.writes.size(), writes);
    EXPECT_EQ(send.loop.elementTicks, 0);
    EXPECT_EQ(send.keyedRun.entries().back(), 7 * 200);   // the pause, capped
    EXPECT_EQ(display.log, "E ");
    // No ticks of ftmTimer2 in send mode: it ticks for playback only.
    EXPECT_FALSE(engine.ftmTimer2.Enabled());
}

} // namespace
