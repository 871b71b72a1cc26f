#include "engine/FTimer.h"

#include <cstdio>

FTimerRegistry::FTimerRegistry(TimerService& service)
    : service_(service),
      showException_([](const std::exception& e) { std::fprintf(stderr, "quillbox: %s\n", e.what()); })
{
}

void FTimerRegistry::dispatch(TimerEventId id)
{
    for (TimerSlot& s : timerSlots) {
        if (!s.inUse || s.eventId != id || !s.onTimer)
            continue;
        if (s.countdown == 0)
            return;   // swallowed while the event keeps running
        if (s.countdown > 0)
            --s.countdown;
        // Copy: the handler may replace itself or disable the timer.
        std::function<void()> handler = s.onTimer;
        try {
            handler();
        } catch (const std::exception& e) {
            showException_(e);
        }
        return;
    }
    // No slot holds this id: a tick of an event that was killed meanwhile.
}

TFTimer::TFTimer(FTimerRegistry& registry) : registry_(registry)
{
    if (registry_.instanceCount >= FTimerRegistry::kSlots)
        throw EOutOfResources("Maximum of 10 FTimers!");
    ++registry_.instanceCount;
    for (int i = 0; i < FTimerRegistry::kSlots; ++i) {
        if (!registry_.timerSlots[size_t(i)].inUse) {
            slot_ = i;
            break;
        }
    }
    FTimerRegistry::TimerSlot& s = slot();
    s.inUse = true;
    s.eventId = 0;
    s.onTimer = nullptr;   // the countdown is left as the previous owner left it
}

TFTimer::~TFTimer()
{
    if (registry_.instanceCount > 0) {
        --registry_.instanceCount;
        setEnabled(false);
        slot().inUse = false;
    }
}

FTimerRegistry::TimerSlot& TFTimer::slot() { return registry_.timerSlots[size_t(slot_)]; }
const FTimerRegistry::TimerSlot& TFTimer::slot() const { return registry_.timerSlots[size_t(slot_)]; }

int16_t TFTimer::Countdown() const { return slot().countdown; }
TimerEventId TFTimer::eventId() const { return slot().eventId; }
const std::function<void()>& TFTimer::OnTimer() const { return slot().onTimer; }

void TFTimer::setCountdown(int16_t value)
{
    slot().countdown = value;
    UpdateEvent();
}

void TFTimer::setEnabled(bool value)
{
    enabled_ = value;
    UpdateEvent();
}

void TFTimer::setInterval(uint16_t value)
{
    interval_ = value < MinTime() ? MinTime() : value;
    UpdateEvent();
}

void TFTimer::setResolution(uint16_t value)
{
    resolution_ = value < MinTime() ? MinTime() : value;
    UpdateEvent();
}

uint16_t TFTimer::MinTime() const
{
    uint32_t v = registry_.service().minPeriodMs();
    return uint16_t(v > 65535 ? 65535 : v);
}

uint16_t TFTimer::MaxTime() const
{
    uint32_t v = registry_.service().maxPeriodMs();
    return uint16_t(v > 65535 ? 65535 : v);
}

void TFTimer::setOnTimer(std::function<void()> handler)
{
    slot().onTimer = std::move(handler);
    UpdateEvent();
}

// Every write restarts the period from now (in a tick handler: from the
// tick's nominal time). Linux timers need no resolution request, so the
// resolution only decides, as on the original device, whether an event runs.
void TFTimer::UpdateEvent()
{
    FTimerRegistry::TimerSlot& s = slot();
    if (s.eventId != 0) {
        registry_.service().killEvent(s.eventId);
        s.eventId = 0;
    }
    if (interval_ == 0 || resolution_ == 0 || !enabled_ || !s.onTimer)
        return;
    FTimerRegistry* registry = &registry_;
    s.eventId = registry_.service().setEvent(interval_, [registry](TimerEventId id) { registry->dispatch(id); });
    if (s.eventId == 0)
        throw EOutOfResources("Timer event was not created");
}
