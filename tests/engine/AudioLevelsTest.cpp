// The loudness of the two sounds, keyed through the tone output as a run keys
// them: at the defaults the speaker and the FM voice (on either emulator)
// come out at the same level, near -9 dBFS, and no timbre, volume or tone
// makes either clip.

#include "engine/MorseEngine.h"
#include "platform/VirtualTimerService.h"
#include "platform/audio/EmulatedPc.h"
#include "platform/audio/OfflineSoundSink.h"

#include "platform/AudioAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct KeyedLevel {
    double rmsDb;   // of the steady tone
    float peak;     // of everything rendered
};

KeyedLevel keyedLevel(const ToneSettings& settings, FmCore core = FmCore::Woody)
{
    VirtualTimerService timers;
    OfflineSoundSink sound{timers.nowMs()};
    EmulatedPc pc{timers, sound, EmulatedPc::kDefaultCardBase};
    pc.selectFmCore(core);
    MorseEngine engine{timers, pc};
    engine.tone.settleCardAddress({});
    engine.tone.InitSynth();
    engine.tone.ResetAndDetect();
    engine.fixedHost.toneHz = int16_t(settings.toneHz);
    engine.state.toneHz = int16_t(settings.toneHz);
    engine.prepareProducer(200, settings);
    const TimeMs on = timers.nowMs() + 10;
    timers.runUntil(on);
    engine.tone.ToneOn();
    timers.runUntil(on + 700);
    engine.tone.ToneOff();
    std::vector<float> x = sound.renderUntil(on + 1000);
    const size_t from = size_t(Frames::fromMs(on + 300).count());
    KeyedLevel level{audiotest::dB(audiotest::rms(x, from, from + 14400)), 0.0f};
    for (float v : x)
        level.peak = std::max(level.peak, std::fabs(v));
    return level;
}

TEST(SoundLevels, AtTheDefaultsSpeakerAndFmMatchWithinADecibelNearMinus9dBFS)
{
    // The settings' defaults: 666 Hz, timbre 1, attack and release 4, volume 15.
    const double speaker = keyedLevel(ToneSettings{false, 666, 4, 4, 15, 1}).rmsDb;
    EXPECT_GE(speaker, -10.0);
    EXPECT_LE(speaker, -8.0);
    for (FmCore core : {FmCore::Woody, FmCore::Nuked}) {
        const double fm = keyedLevel(ToneSettings{true, 666, 4, 4, 15, 1}, core).rmsDb;
        EXPECT_NEAR(fm, speaker, 1.0) << fmCoreName(core);
        EXPECT_GE(fm, -10.0) << fmCoreName(core);
        EXPECT_LE(fm, -8.0) << fmCoreName(core);
    }
}

TEST(SoundLevels, NoTimbreVolumeOrToneClips)
{
    for (int32_t hz : {30, 666, 1000, 6600})
        EXPECT_LT(keyedLevel(ToneSettings{false, hz, 4, 4, 15, 1}).peak, 1.0f) << "speaker " << hz << " Hz";
    for (FmCore core : {FmCore::Woody, FmCore::Nuked})
        for (int32_t hz : {30, 666, 6600})
            for (int32_t timbre = 1; timbre <= 4; ++timbre)
                for (int32_t volume : {0, 15})
                    for (int32_t attack : {0, 4}) {
                        const KeyedLevel level = keyedLevel(ToneSettings{true, hz, attack, 0, volume, timbre}, core);
                        EXPECT_LT(level.peak, 1.0f) << fmCoreName(core) << " " << hz << " Hz, timbre " << timbre
                                                    << ", volume " << volume << ", attack " << attack;
                        EXPECT_GT(level.rmsDb, -60.0) << "it sounds at all";
                    }
}

} // namespace
