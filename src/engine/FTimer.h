#pragma once
// TFTimer: the millisecond timer component that drives the send sequencer
// (ftmTimer) and the key sampling (ftmTimer2).
//
// Up to ten instances share one table of slots. Each running instance owns
// one periodic event of the TimerService; every property write restarts that
// event from "now", and a tick is matched to its slot by event id, so ticks of
// an event that was replaced in the meantime never reach the handler.

#include "platform/TimerService.h"

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>

/// Raised when an eleventh timer is constructed or an event cannot be created.
class EOutOfResources : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The table of timer slots shared by all instances, and the dispatcher that
/// hands each tick to the slot holding its event. One per program (the main
/// window's engine owns it); tests make their own.
class FTimerRegistry {
public:
    static constexpr int kSlots = 10;

    /// Shows an exception that escaped a tick handler. The timer keeps running.
    using ExceptionDisplay = std::function<void(const std::exception&)>;

    struct TimerSlot {
        bool inUse = false;
        TimerEventId eventId = 0;
        std::function<void()> onTimer;
        int16_t countdown = -1;
    };

    explicit FTimerRegistry(TimerService& service);

    TimerService& service() { return service_; }
    void setExceptionDisplay(ExceptionDisplay display) { showException_ = std::move(display); }

    /// Delivers one tick of event `id` to the first slot that holds it.
    void dispatch(TimerEventId id);

    int instanceCount = 0;
    std::array<TimerSlot, kSlots> timerSlots;   // slot n is timerSlots[n - 1]

private:
    TimerService& service_;
    ExceptionDisplay showException_;
};

class TFTimer {
public:
    /// Takes the first free slot. Throws EOutOfResources
    /// ("Maximum of 10 FTimers!") when all ten are taken.
    explicit TFTimer(FTimerRegistry& registry);
    ~TFTimer();
    TFTimer(const TFTimer&) = delete;
    TFTimer& operator=(const TFTimer&) = delete;

    int16_t Countdown() const;
    void setCountdown(int16_t value);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool value);
    /// Milliseconds between ticks; a write below MinTime stores MinTime.
    uint16_t Interval() const { return interval_; }
    void setInterval(uint16_t value);
    uint16_t Resolution() const { return resolution_; }
    void setResolution(uint16_t value);
    /// The smallest and largest period of the timer device.
    uint16_t MinTime() const;
    uint16_t MaxTime() const;
    const std::function<void()>& OnTimer() const;
    void setOnTimer(std::function<void()> handler);

    /// After all properties have been set at creation: start the event if
    /// the values ask for one.
    void Loaded() { UpdateEvent(); }

    /// 1..10.
    int slotNumber() const { return slot_ + 1; }
    /// Event id of the running event, 0 when idle.
    TimerEventId eventId() const;

private:
    void UpdateEvent();
    FTimerRegistry::TimerSlot& slot();
    const FTimerRegistry::TimerSlot& slot() const;

    FTimerRegistry& registry_;
    int slot_ = 0;
    uint16_t interval_ = 1000;
    uint16_t resolution_ = 5;
    bool enabled_ = true;
};
