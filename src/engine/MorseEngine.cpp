/*
 * Wires one engine together: ticks of ftmTimer drive the sequencer, which keys the tone and
 * reprograms that same timer.
 */
#include "engine/MorseEngine.h"

MorseEngine::MorseEngine(TimerService& timerService, PortBus& bus, SequencerHost* externalHost)
    : timers(timerService),
      tone(bus, state.toneHz),
      timerRegistry(timerService),
      ftmTimer(timerRegistry),
      ftmTimer2(timerRegistry),
      fixedHost(state, timing),
      host(externalHost ? *externalHost : fixedHost),
      sequencer(state, timing, tables, tone, ftmTimer, timerService, host)
{
    // fixedHost is built before the sequencer, so the link is set here; without it its FinishRun
    // does nothing.
    fixedHost.sequencer = &sequencer;
    // The streamed values of the main window's two timers.
    ftmTimer.setEnabled(false);
    ftmTimer.setResolution(1);
    ftmTimer.setOnTimer([this] { sequencer.ftmTimerTimer(); });
    ftmTimer2.setEnabled(false);
    ftmTimer2.setInterval(1);
    ftmTimer2.setResolution(1);
    // Both timers are still disabled, so no event starts here.
    ftmTimer.Loaded();
    ftmTimer2.Loaded();
}

void MorseEngine::prepareProducer(int16_t speedBpm, const ToneSettings& sound)
{
    // Must precede the recomputation, because fixedHost derives the timing from this field.
    state.speedBpm = speedBpm;
    host.RecomputeTiming();
    tone.PrepareToneOutput(sound);
}
