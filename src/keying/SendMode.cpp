#include "keying/SendMode.h"

#include "engine/MorseEngine.h"

SendMode::SendMode(MorseEngine& engine)
    : decoder(engine.tables), loop(keyedRun, decoder, *this), engine_(engine)
{
    engine_.ftmTimer2.setOnTimer([this] { KeyTick(); });
}

SendMode::~SendMode()
{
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
}

void SendMode::keyEdge(bool down, TimeMs atMs)
{
    if (active_)
        loop.keyEdge(down, atMs);
}

void SendMode::enableTicks(bool on)
{
    lastTickMs_ = engine_.timers.nowMs();
    engine_.ftmTimer2.setEnabled(on);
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

void SendMode::startTicks(TimeMs atMs)
{
    // Enabling restarts the timer's period, so the ticks are aligned to
    // every key-down.
    lastTickMs_ = atMs;
    engine_.ftmTimer2.setEnabled(true);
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
