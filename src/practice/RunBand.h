#pragma once
// The band a practice run is heard through (BandConditions.h): switched on
// for the run, from Start to its end, with the run's seed and its tone.
//
// The window and quillbox-cli each hold one for the length of a run. It
// reaches the sound through the emulated PC's write stream, so the band is
// placed in time like the tone, recorded with the run and heard again when
// the run is saved as sound. On a bus without emulated sound (tests that
// record port writes) it does nothing.

#include "engine/ToneOutput.h"
#include "platform/audio/BandConditions.h"

#include <cstdint>

class EmulatedPc;
class PortBus;

class RunBand {
public:
    /// Switches the band on now, unless every condition is off. `toneHz` is
    /// the run's tone: the receiver's filter is centred on it.
    RunBand(PortBus& bus, const ToneOutput& tone, const BandConditions& conditions, uint64_t runSeed,
            int32_t toneHz);
    ~RunBand() { stop(); }
    RunBand(const RunBand&) = delete;
    RunBand& operator=(const RunBand&) = delete;

    /// Switches the band off now (the run has ended).
    void stop();

private:
    EmulatedPc* pc_ = nullptr;
};

/// The band's random draws come from a seed of their own, taken from the
/// run's: the practice text a seed gives is the same with and without a band.
inline uint64_t BandSeed(uint64_t runSeed)
{
    return runSeed ^ 0xB5AD4ECEDA1CE2A9ull;
}

/// RMS of the fundamental of the steady tone the run keys (full scale 1.0):
/// the speaker's square wave, or the FM voice at its carrier's attenuation.
float WantedToneRms(const ToneOutput& tone);
