#pragma once
// Pieces the benchmarks share: a clock set by hand, and the emulated PC with
// its engine ready to key a text for an offline render.

#include "engine/MorseEngine.h"
#include "platform/Clock.h"
#include "platform/VirtualTimerService.h"
#include "platform/audio/EmulatedPc.h"
#include "platform/audio/OfflineSoundSink.h"

/// A clock the benchmark sets by hand: every port write carries its time.
class FixedClock final : public Clock {
public:
    TimeMs nowMs() const override { return now; }
    double timeOfDay() const override { return 0.5; }
    TimeMs now = 0;
};

/// The emulated PC on the virtual clock, its sound rendered offline, with the
/// synthesiser initialised as at start-up, as quillbox-cli render does it.
struct OfflineRender {
    OfflineRender()
    {
        engine.tone.settleCardAddress({});
        engine.tone.InitSynth();
        engine.tone.ResetAndDetect();
    }

    VirtualTimerService timers;
    OfflineSoundSink sound{timers.nowMs()};
    EmulatedPc pc{timers, sound, EmulatedPc::kDefaultCardBase};
    MorseEngine engine{timers, pc};
};
