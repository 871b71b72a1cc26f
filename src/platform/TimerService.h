#pragma once
// Periodic millisecond events and the message pump.
//
// The service delivers every tick on the GUI thread, in time order, together
// with anything posted to it. Each periodic event has an id; once an event is
// killed no tick of it is delivered any more, not even one that was already
// queued when it was killed. Two implementations exist: RealTimerService (a thread
// sleeping to absolute deadlines) and VirtualTimerService (time moves only when
// the pump has nothing else to do).

#include "platform/Clock.h"

#include <cstdint>
#include <functional>

/// Id of a periodic event or a one-shot call; 0 means none.
using TimerEventId = uint32_t;

class TimerService : public Clock {
public:
    /// Called on the GUI thread for every tick, with the id of its event.
    using TickHandler = std::function<void(TimerEventId)>;
    using Action = std::function<void()>;

    /// Starts a periodic event: ticks at now + k × periodMs for k = 1, 2, …
    /// (nominal times, computed, never measured). Returns 0 when refused
    /// (a period of 0 or above maxPeriodMs()).
    virtual TimerEventId setEvent(uint32_t periodMs, TickHandler onTick) = 0;

    /// Stops an event or a pending one-shot call. Ticks of it that are already
    /// queued are dropped. Unknown ids are ignored.
    virtual void killEvent(TimerEventId id) = 0;

    /// Runs `action` once on the GUI thread at the absolute time `atMs`
    /// (the splash window, scripted test steps). Cancel with killEvent.
    virtual TimerEventId callAt(TimeMs atMs, Action action) = 0;

    /// Queues `action` for the GUI thread, in order with the ticks.
    /// Safe to call from any thread (key inputs use it to hand over edges).
    virtual void post(Action action) = 0;

    /// The message pump of long-running handlers: delivers what is pending.
    /// Real mode waits for the next event when nothing is pending (no busy
    /// loop); virtual mode then jumps to the next deadline.
    virtual void processMessages() = 0;

    /// Delivers only what is pending now and returns at once: never waits,
    /// and in virtual mode never moves time. Returns whether anything ran.
    virtual bool processPending() = 0;

    /// The smallest and largest period setEvent accepts.
    virtual uint32_t minPeriodMs() const { return 1; }
    virtual uint32_t maxPeriodMs() const { return 65535; }

    /// True for the virtual clock of tests and quillbox-cli.
    virtual bool isVirtual() const = 0;
};
