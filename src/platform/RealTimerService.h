#pragma once
// Real time: a timer thread sleeps to absolute deadlines and hands each tick,
// with its event id and nominal time, to the GUI thread through Qt's event
// queue. Requires a QCoreApplication; construct it on the GUI thread.

#include "platform/LateTickRule.h"
#include "platform/TimerService.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class QObject;

class RealTimerService final : public TimerService {
public:
    RealTimerService();
    ~RealTimerService() override;
    RealTimerService(const RealTimerService&) = delete;
    RealTimerService& operator=(const RealTimerService&) = delete;

    TimeMs nowMs() const override;
    double timeOfDay() const override;
    TimerEventId setEvent(uint32_t periodMs, TickHandler onTick) override;
    void killEvent(TimerEventId id) override;
    TimerEventId callAt(TimeMs atMs, Action action) override;
    void post(Action action) override;
    void processMessages() override;
    bool processPending() override;
    bool isVirtual() const override { return false; }

    /// GUI thread: ticks delivered more than `maxLagMs` after their nominal
    /// time are re-based to the actual time (see LateTickRule). The program
    /// sets what its sound output can absorb.
    void setMaxLagMs(std::optional<TimeMs> maxLagMs) { lateRule_.setMaxLagMs(maxLagMs); }
    const LateTickRule& lateTickRule() const { return lateRule_; }

    /// The monotonic clock itself, without the nominal-time override.
    static TimeMs monotonicMs();

    /// GUI thread: delivers every queued item. Called from the Qt event the
    /// timer thread posts, and by processMessages().
    bool deliverQueued(bool fromNotifyEvent);

private:
    struct Event {
        uint32_t periodMs = 0;   // 0: a one-shot call
        TimeMs dueMs = 0;
        TickHandler onTick;
        Action action;
    };
    struct Pending {
        TimerEventId id = 0;     // 0: a posted action
        TimeMs nominalMs = 0;
        Action action;
    };

    void threadMain();
    void enqueueLocked(Pending item);   // mutex held

    double startTimeOfDay_;
    TimeMs startMs_;
    std::optional<TimeMs> nominal_;     // GUI thread only
    LateTickRule lateRule_;             // GUI thread only

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<TimerEventId, Event> events_;
    std::deque<Pending> pending_;
    TimerEventId nextId_ = 1;
    bool notifyPosted_ = false;
    bool quit_ = false;

    std::unique_ptr<QObject> receiver_;
    std::thread thread_;
};
