#include "keying/SendMode.h"

#include "engine/MorseEngine.h"

#include <algorithm>

SendMode::SendMode(MorseEngine& engine)
    : decoder(engine.tables), loop(keyedRun, decoder, *this), engine_(engine)
{
    engine_.ftmTimer2.setOnTimer([this] { KeyTick(); });
}

SendMode::~SendMode()
{
    if (wakeId_)
        engine_.timers.killEvent(wakeId_);
    engine_.ftmTimer2.setEnabled(false);
    engine_.ftmTimer2.setOnTimer({});
}

void SendMode::begin(bool keyDown, bool wpmMode)
{
    keyedRun.clear();
    decoder.reset();
    decoder.wpmMode = wpmMode;
    loop.arm(keyDown);
    active_ = true;
}

void SendMode::run(const std::function<void()>& pump, const std::function<bool()>& keyDownNow)
{
    while (!loop.finished()) {
        pump();
        if (loop.sendModeStopRequest)
            loop.finishPass(keyDownNow());
    }
    active_ = false;
    if (wakeId_)
        engine_.timers.killEvent(wakeId_);
    wakeId_ = 0;
    if (onEventHandled)
        onEventHandled();
}

void SendMode::keyEdge(bool down, TimeMs atMs)
{
    if (!active_)
        return;
    loop.keyEdge(down, atMs);
    scheduleWake();
    if (onEventHandled)
        onEventHandled();
}

void SendMode::wake()
{
    wakeId_ = 0;
    loop.tick(engine_.timers.nowMs());
    scheduleWake();
    if (onEventHandled)
        onEventHandled();
}

void SendMode::scheduleWake()
{
    TimerService& timers = engine_.timers;
    if (!active_ || !loop.ticking() || loop.finished()) {
        if (wakeId_)
            timers.killEvent(wakeId_);
        wakeId_ = 0;
        return;
    }
    const TimeMs now = std::max(timers.nowMs(), loop.countedToMs());
    const int32_t threshold = decoder.dashThreshold;
    TimeMs next = 0;
    if (!loop.keyDown() && !(decoder.keyedPattern.empty() && decoder.lastDecoded <= 32)) {
        // The millisecond at which the pause passes twice the threshold and
        // ends the character, or adds the space after it. Later timeouts of
        // the pause show nothing; they are counted when the key goes down.
        next = loop.countedToMs() + std::max<int32_t>(1, 2 * threshold + 1 - loop.sinceEventTicks);
    }
    // While the trace moves: a column every few milliseconds, the screen
    // every kDisplayPeriodMs. It stands still once a pause has lasted
    // 7 × the threshold.
    const bool traceMoves = (!liveTraceOn || liveTraceOn()) && !(loop.idleTicks > 7 * threshold && !loop.keyDown());
    if (traceMoves) {
        const TimeMs display = now + kDisplayPeriodMs;
        next = next == 0 ? display : std::min(next, display);
    }
    if (next == 0) {
        // A pause in which nothing is shown: the milliseconds are still
        // counted now and then, so that the key-down ending it has little
        // left to count before its sidetone starts.
        next = now + kIdleCountPeriodMs;
    }
    next = std::max(next, now + 1);
    // A wake-up that comes no later than needed stays: key edges do not
    // push the screen's cadence back, nor churn the timer.
    if (wakeId_ && wakeMs_ > now && wakeMs_ <= next)
        return;
    if (wakeId_)
        timers.killEvent(wakeId_);
    wakeMs_ = next;
    wakeId_ = timers.callAt(wakeMs_, [this] { wake(); });
}

void SendMode::enableTicks(bool on)
{
    lastTickMs_ = engine_.timers.nowMs();
    engine_.ftmTimer2.setEnabled(on);
}

void SendMode::startPlaybackClock()
{
    lastTickMs_ = engine_.timers.nowMs();
}

void SendMode::wakeAfter(int32_t ms)
{
    TimerService& timers = engine_.timers;
    if (wakeId_)
        timers.killEvent(wakeId_);
    wakeMs_ = lastTickMs_ + std::max<int32_t>(0, ms);
    wakeId_ = timers.callAt(wakeMs_, [this] {
        wakeId_ = 0;
        KeyTick();
    });
}

void SendMode::stopPlaybackClock()
{
    if (wakeId_)
        engine_.timers.killEvent(wakeId_);
    wakeId_ = 0;
}

void SendMode::KeyTick()
{
    // The tick's nominal time; ticks that were merged or dropped in a stall
    // still count, one per millisecond.
    const TimeMs now = engine_.timers.nowMs();
    const int32_t ticks = int32_t(now - lastTickMs_);
    if (ticks <= 0)
        return;
    lastTickMs_ = now;
    if (onTicks)
        onTicks(ticks);
    if (active_)
        loop.tick(now);
}

void SendMode::ToneOn() { engine_.tone.ToneOn(); }
void SendMode::ToneOff() { engine_.tone.ToneOff(); }

void SendMode::startTicks(TimeMs)
{
    // The loop counts from the key-down's time stamp; the wake-ups are
    // scheduled once the event has been handled.
}

void SendMode::liveStep()
{
    if (onLiveStep)
        onLiveStep();
}

void SendMode::recordingFull()
{
    if (onRecordingFull)
        onRecordingFull();
}
