#pragma once
// The Morse engine as one object: the tables, the timing record, the
// sequencer's record, the tone output and the two precision timers, wired
// together once. The main window and quillbox-cli each own one.

#include "engine/ElementTiming.h"
#include "engine/FTimer.h"
#include "engine/MorseTable.h"
#include "engine/SendSequencer.h"
#include "engine/SequencerState.h"
#include "engine/ToneOutput.h"

class MorseEngine {
public:
    /// `host` answers the sequencer's questions; nullptr uses the engine's
    /// own FixedSettingsHost (fixedHost).
    MorseEngine(TimerService& timers, PortBus& bus, SequencerHost* host = nullptr);
    MorseEngine(const MorseEngine&) = delete;
    MorseEngine& operator=(const MorseEngine&) = delete;

    /// Sets the speed, recomputes the timing through the host and prepares the
    /// tone output: the first step of every producer.
    void prepareProducer(int16_t speedBpm, const ToneSettings& sound);

    TimerService& timers;
    MorseTables tables;
    ElementTiming timing;
    SequencerState state;
    ToneOutput tone;
    FTimerRegistry timerRegistry;
    TFTimer ftmTimer;
    TFTimer ftmTimer2;
    FixedSettingsHost fixedHost;
    SequencerHost& host;
    SendSequencer sequencer;
};
