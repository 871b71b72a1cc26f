/*
 * Splits the work between two threads: a worker sleeps until the earliest deadline in events_ and
 * moves what is due to pending_, and the GUI thread takes items from there and runs them. One
 * mutex guards both containers and is released while an action runs, so handlers may start, kill
 * or post themselves. During an action nowMs() gives the item's nominal time, held in nominal_,
 * until the handler pumps and so clears it.
 */
#include "platform/RealTimerService.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QObject>

#include <chrono>
#include <cmath>
#include <ctime>

namespace {

const QEvent::Type kDeliverEvent = QEvent::Type(QEvent::User + 0x51);

// Lives on the GUI thread; the timer thread posts one event to it whenever
// the queue of pending ticks becomes non-empty.
class Receiver : public QObject {
public:
    explicit Receiver(RealTimerService& service) : service_(service) {}
    bool event(QEvent* e) override
    {
        if (e->type() != kDeliverEvent)
            return QObject::event(e);
        service_.deliverQueued(true);
        return true;
    }

private:
    RealTimerService& service_;
};

} // namespace

TimeMs RealTimerService::monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return TimeMs(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

RealTimerService::RealTimerService()
{
    startMs_ = monotonicMs();
    QTime t = QTime::currentTime();
    startTimeOfDay_ = t.msecsSinceStartOfDay() / kMsPerDay;
    receiver_ = std::make_unique<Receiver>(*this);
    // Started last, because the thread may post to receiver_ as soon as it runs.
    thread_ = std::thread([this] { threadMain(); });
}

RealTimerService::~RealTimerService()
{
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    // The thread uses the mutex, the queues and receiver_, so it must end before the members are
    // destroyed. Items still queued are dropped without being run.
    thread_.join();
}

TimeMs RealTimerService::nowMs() const
{
    return nominal_ ? *nominal_ : monotonicMs();
}

double RealTimerService::timeOfDay() const
{
    double t = startTimeOfDay_ + double(nowMs() - startMs_) / kMsPerDay;
    // Wraps past midnight: a start at 0.75 plus half a day gives 1.25, returned as 0.25.
    return t - std::floor(t);
}

TimerEventId RealTimerService::setEvent(uint32_t periodMs, TickHandler onTick)
{
    if (periodMs < minPeriodMs() || periodMs > maxPeriodMs() || !onTick)
        return 0;
    // Inside a handler this is the nominal time, so lateness does not add up: a 50 ms event
    // started by a tick due at 1000 but delivered at 1004, without a re-base, first fires at 1050.
    TimeMs start = nowMs();
    TimerEventId id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        events_.emplace(id, Event{periodMs, start + periodMs, std::move(onTick), {}});
    }
    wake_.notify_all();
    return id;
}

void RealTimerService::killEvent(TimerEventId id)
{
    std::lock_guard lock(mutex_);
    events_.erase(id);
    std::erase_if(pending_, [id](const Pending& p) { return p.id == id; });
}

TimerEventId RealTimerService::callAt(TimeMs atMs, Action action)
{
    TimerEventId id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        events_.emplace(id, Event{0, atMs, {}, std::move(action)});
    }
    wake_.notify_all();
    return id;
}

void RealTimerService::post(Action action)
{
    std::lock_guard lock(mutex_);
    // Reads the clock directly because post may run on any thread, while nominal_ belongs to the
    // GUI thread.
    enqueueLocked(Pending{0, monotonicMs(), std::move(action)});
}

void RealTimerService::enqueueLocked(Pending item)
{
    pending_.push_back(std::move(item));
    if (!notifyPosted_) {
        notifyPosted_ = true;
        QCoreApplication::postEvent(receiver_.get(), new QEvent(kDeliverEvent));
    }
}

void RealTimerService::threadMain()
{
    std::unique_lock lock(mutex_);
    while (!quit_) {
        TimeMs now = monotonicMs();
        bool any = false;
        TimeMs next = 0;
        // Queue every deadline that has passed. A periodic event that is far
        // behind queues each missed tick with its own nominal time.
        for (auto it = events_.begin(); it != events_.end();) {
            Event& e = it->second;
            if (e.dueMs <= now) {
                TimerEventId id = it->first;
                if (e.periodMs == 0) {
                    enqueueLocked(Pending{id, e.dueMs, std::move(e.action)});
                    it = events_.erase(it);
                    continue;
                }
                // The queued call holds its own copy, so a handler that kills its own event does
                // not destroy the function it is running in.
                TickHandler handler = e.onTick;
                enqueueLocked(Pending{id, e.dueMs, [handler, id] { handler(id); }});
                e.dueMs += e.periodMs;
            }
            if (!any || e.dueMs < next) {
                next = e.dueMs;
                any = true;
            }
            ++it;
        }
        if (!any) {
            wake_.wait(lock);
            continue;
        }
        // True while a periodic event is still behind, as each pass queues one tick per event.
        // With period 10, due 100 and now 135, four passes queue 100, 110, 120 and 130, then the
        // wait is for 140.
        if (next <= monotonicMs())
            continue;
        // Sleep to the absolute deadline on the monotonic clock.
        auto deadline = std::chrono::steady_clock::time_point(std::chrono::milliseconds(next));
        wake_.wait_until(lock, deadline);
    }
}

bool RealTimerService::deliverQueued(bool fromNotifyEvent)
{
    if (fromNotifyEvent) {
        // That event is consumed: the next enqueue must post a fresh one, or a
        // pump nested in one of the handlers below could wait forever.
        std::lock_guard lock(mutex_);
        notifyPosted_ = false;
    }
    bool any = false;
    for (;;) {
        Pending item;
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty())
                break;
            item = std::move(pending_.front());
            pending_.pop_front();
        }
        // Restored afterwards because deliveries nest when a handler pumps.
        std::optional<TimeMs> saved = nominal_;
        nominal_ = lateRule_.nominalFor(item.nominalMs, monotonicMs());
        item.action();
        nominal_ = saved;
        any = true;
    }
    return any;
}

void RealTimerService::processMessages()
{
    nominal_.reset();
    if (deliverQueued(false)) {
        QCoreApplication::processEvents();
        return;
    }
    // An item queued since the check above is not missed: its notify event is in Qt's queue and
    // ends the wait.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool RealTimerService::processPending()
{
    nominal_.reset();
    bool any = deliverQueued(false);
    QCoreApplication::processEvents();
    return any;
}
