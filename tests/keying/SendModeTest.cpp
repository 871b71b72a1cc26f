// Send mode on the virtual clock: it wakes only when something falls due,
// and the timeout's pass falls on its exact millisecond.

#include "KeyingTestSupport.h"

#include "engine/MorseEngine.h"
#include "keying/SendMode.h"
#include "platform/VirtualTimerService.h"
#include "support/RecordingBus.h"

#include <gtest/gtest.h>

namespace {

TEST(SendMode, WakesForTheTimeoutAndTheScreenOnlyAndNotAtAllInALongPause)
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
    // Once the trace stands still (7 × 200 ms after the key went up) nothing
    // wakes send mode any more.
    EXPECT_EQ(send.nextWakeMs(), 0);
    EXPECT_LE(wakes.back(), t0 + 100 + 1401 + SendMode::kDisplayPeriodMs);
    EXPECT_LE(wakes.size(), size_t(1400 / SendMode::kDisplayPeriodMs + 5));
    // No ticks of ftmTimer2 in send mode: it ticks for playback only.
    EXPECT_FALSE(engine.ftmTimer2.Enabled());
}

} // namespace
