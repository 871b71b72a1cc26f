/*
 * Runs timer events on a simulated clock without ever sleeping. queueDue moves events due by now_
 * into pending_, deliverPending runs them, and processMessages jumps now_ to the next deadline
 * only when nothing was pending. spend also advances now_ but leaves delivery to the pump, so
 * handlers can run late. During an action nowMs() gives its nominal time instead of now_, until
 * the action pumps.
 */
#include "platform/VirtualTimerService.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <vector>

VirtualTimerService::VirtualTimerService(TimeMs startMs, double startTimeOfDay)
    : now_(startMs), startTimeOfDay_(startTimeOfDay), startMs_(startMs)
{
}

TimeMs VirtualTimerService::nowMs() const
{
    return nominal_ ? *nominal_ : now_;
}

double VirtualTimerService::timeOfDay() const
{
    double t = startTimeOfDay_ + double(nowMs() - startMs_) / kMsPerDay;
    return t - std::floor(t);
}

TimerEventId VirtualTimerService::setEvent(uint32_t periodMs, TickHandler onTick)
{
    if (periodMs < minPeriodMs() || periodMs > maxPeriodMs() || !onTick)
        return 0;
    TimerEventId id = nextId_++;
    Event e;
    e.periodMs = periodMs;
    e.dueMs = nowMs() + periodMs;
    e.order = nextOrder_++;
    e.onTick = std::move(onTick);
    events_.emplace(id, std::move(e));
    return id;
}

void VirtualTimerService::killEvent(TimerEventId id)
{
    events_.erase(id);
    std::erase_if(pending_, [id](const Pending& p) { return p.id == id; });
}

TimerEventId VirtualTimerService::callAt(TimeMs atMs, Action action)
{
    TimerEventId id = nextId_++;
    Event e;
    e.periodMs = 0;
    // A time already past is due at once, with now_ as its nominal time.
    e.dueMs = std::max(atMs, now_);
    e.order = nextOrder_++;
    e.action = std::move(action);
    events_.emplace(id, std::move(e));
    return id;
}

void VirtualTimerService::post(Action action)
{
    pending_.push_back(Pending{0, now_, std::move(action)});
}

void VirtualTimerService::spend(TimeMs durationMs)
{
    if (durationMs <= 0)
        return;
    now_ += durationMs;
    // Ticks are queued here but not run: spend(35) from 0 with a 10 ms event started at 0 queues
    // 10, 20 and 30 and leaves it due at 40.
    queueDue(now_);
}

// Moves every event whose deadline is at or before `uptoMs` into the pending
// queue, in deadline order; periodic events may fall due several times.
void VirtualTimerService::queueDue(TimeMs uptoMs)
{
    for (;;) {
        auto best = events_.end();
        for (auto it = events_.begin(); it != events_.end(); ++it) {
            if (it->second.dueMs > uptoMs)
                continue;
            if (best == events_.end() || it->second.dueMs < best->second.dueMs
                || (it->second.dueMs == best->second.dueMs && it->second.order < best->second.order))
                best = it;
        }
        if (best == events_.end())
            return;
        Event& e = best->second;
        if (e.periodMs == 0) {
            // The entry must be read before the erase, which invalidates both e and best.
            pending_.push_back(Pending{best->first, e.dueMs, std::move(e.action)});
            events_.erase(best);
        } else {
            TimerEventId id = best->first;
            TickHandler handler = e.onTick;
            pending_.push_back(Pending{id, e.dueMs, [handler, id] { handler(id); }});
            e.dueMs += e.periodMs;
            // A new number puts the event behind others with the same deadline. If a 10 ms event
            // is started just before a 20 ms one, the 20 ms event goes first at 20, because the
            // other was renumbered at 10.
            e.order = nextOrder_++;
        }
    }
}

void VirtualTimerService::deliver(const Pending& item)
{
    std::optional<TimeMs> saved = nominal_;
    nominal_ = lateRule_.nominalFor(item.nominalMs, now_);
    item.action();
    nominal_ = saved;
}

// Delivers what was pending when called; returns whether anything was.
bool VirtualTimerService::deliverPending()
{
    // Counting first leaves items queued by these actions for the next call. The empty check is
    // still needed, because an action may pump or kill events and so shrink the queue.
    size_t count = pending_.size();
    bool any = false;
    while (count-- > 0 && !pending_.empty()) {
        Pending item = std::move(pending_.front());
        pending_.pop_front();
        deliver(item);
        any = true;
    }
    return any;
}

void VirtualTimerService::processMessages()
{
    // A handler that pumps is a long-running one: from here on its "now" is
    // the real virtual time, not the nominal time of what started it.
    nominal_.reset();

    if (pumpQt_ && QCoreApplication::instance())
        QCoreApplication::processEvents();

    queueDue(now_);
    if (deliverPending())
        return;

    TimeMs next = 0;
    bool found = false;
    for (const auto& [id, e] : events_) {
        if (!found || e.dueMs < next) {
            next = e.dueMs;
            found = true;
        }
    }
    // With no event left there is no deadline to jump to, and a loop waiting on the pump would
    // never end.
    if (!found)
        throw VirtualClockStalled();
    now_ = std::max(now_, next);
    queueDue(now_);
    deliverPending();
}

bool VirtualTimerService::processPending()
{
    nominal_.reset();
    if (pumpQt_ && QCoreApplication::instance())
        QCoreApplication::processEvents();
    queueDue(now_);
    return deliverPending();
}

void VirtualTimerService::runUntil(TimeMs atMs)
{
    // A marker event guarantees the pump has something to jump to.
    bool reached = false;
    TimerEventId marker = callAt(atMs, [&reached] { reached = true; });
    while (!reached)
        processMessages();
    killEvent(marker);
    // Actions run together with the marker may have posted more or added calls due now. These run
    // too, without a jump to a later deadline.
    queueDue(now_);
    while (deliverPending()) {
    }
}
