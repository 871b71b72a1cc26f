#pragma once
// Virtual time for tests and quillbox-cli.
//
// Time stands still while anything is pending and jumps to the next deadline
// only when the pump finds nothing else to do. A 60-second practice run then
// takes milliseconds and is exactly reproducible.

#include "platform/LateTickRule.h"
#include "platform/TimerService.h"

#include <deque>
#include <map>
#include <optional>
#include <stdexcept>

/// Thrown by processMessages() when nothing is pending or scheduled: a wait
/// that could never end.
class VirtualClockStalled : public std::runtime_error {
public:
    VirtualClockStalled() : std::runtime_error("virtual clock: nothing is scheduled") {}
};

class VirtualTimerService final : public TimerService {
public:
    /// `startMs` is the first value of nowMs(); `startTimeOfDay` the time of
    /// day at that moment, as a fraction of a day.
    explicit VirtualTimerService(TimeMs startMs = 0, double startTimeOfDay = 0.5);

    TimeMs nowMs() const override;
    double timeOfDay() const override;
    TimerEventId setEvent(uint32_t periodMs, TickHandler onTick) override;
    void killEvent(TimerEventId id) override;
    TimerEventId callAt(TimeMs atMs, Action action) override;
    void post(Action action) override;
    void processMessages() override;
    bool processPending() override;
    bool isVirtual() const override { return true; }

    /// Lets `durationMs` pass inside the current handler, as a slow handler
    /// would: ticks falling due meanwhile are queued and delivered late, each
    /// with its own nominal time, at the next pump.
    void spend(TimeMs durationMs);

    /// Pumps until virtual time has reached `atMs` and nothing due is pending.
    void runUntil(TimeMs atMs);

    /// Events scheduled or waiting for delivery.
    size_t scheduledCount() const { return events_.size() + pending_.size(); }

    /// Time without the nominal-time override of a running tick handler.
    TimeMs actualNowMs() const { return now_; }

    /// Ticks delivered more than `maxLagMs` after their nominal time are
    /// re-based to the actual time (see LateTickRule); off by default, so a
    /// render in virtual time is never touched by it.
    void setMaxLagMs(std::optional<TimeMs> maxLagMs) { lateRule_.setMaxLagMs(maxLagMs); }
    const LateTickRule& lateTickRule() const { return lateRule_; }

    /// Whether Qt's own event queue is pumped too (default: when a
    /// QCoreApplication exists).
    void setPumpQtEvents(bool on) { pumpQt_ = on; }

private:
    struct Event {
        uint32_t periodMs = 0;   // 0: a one-shot call
        TimeMs dueMs = 0;
        uint64_t order = 0;      // creation order breaks ties between equal deadlines
        TickHandler onTick;
        Action action;
    };
    struct Pending {
        TimerEventId id = 0;     // 0: a posted action
        TimeMs nominalMs = 0;
        Action action;
    };

    void queueDue(TimeMs uptoMs);
    bool deliverPending();
    void deliver(const Pending& item);

    TimeMs now_;
    double startTimeOfDay_;
    TimeMs startMs_;
    std::optional<TimeMs> nominal_;
    std::map<TimerEventId, Event> events_;
    std::deque<Pending> pending_;
    TimerEventId nextId_ = 1;
    uint64_t nextOrder_ = 0;
    bool pumpQt_ = true;
    LateTickRule lateRule_;
};
