// The FM voice as rendered: pitch, timbres, envelope and level, on each of
// the two emulators of the chip.

#include "AudioAnalysis.h"

#include "platform/audio/EmulatedPc.h"
#include "platform/audio/OfflineSoundSink.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace audiotest;

constexpr uint16_t kBase = 0x220;
constexpr double kFm666Hz = 873.0 * 49716.0 * 4.0 / double(1 << 18);   // 662.26 Hz

// The modulator levels of the four timbres, as written to register 0x40.
constexpr uint8_t kTimbre[4] = {0xFF, 0xA3, 0x95, 0x8A};

struct FmRig {
    ManualClock clock;
    OfflineSoundSink sink;
    EmulatedPc pc{clock, sink, kBase};

    explicit FmRig(const FmVoiceSetup& setup = {}, FmCore core = FmCore::Woody)
    {
        pc.selectFmCore(core);
        loadFmVoice(pc, kBase, setup);
    }

    std::vector<float> tone(TimeMs onMs, TimeMs offMs, TimeMs untilMs)
    {
        clock.now = onMs;
        fmKeyOn(pc, kBase);
        clock.now = offMs;
        fmKeyOff(pc, kBase);
        return sink.renderUntil(untilMs);
    }
};

// The peak of |x| over each period of the tone, ending at every frame.
std::vector<float> envelope(const std::vector<float>& x)
{
    const size_t period = size_t(kOutputRateHz / kFm666Hz) + 1;
    std::vector<float> env(x.size(), 0.0f);
    for (size_t i = 0; i < x.size(); ++i) {
        size_t from = i >= period ? i - period : 0;
        float peak = 0.0f;
        for (size_t k = from; k <= i; ++k)
            peak = std::max(peak, std::fabs(x[k]));
        env[i] = peak;
    }
    return env;
}

// Frames from `from` until the envelope first reaches (rising) or falls below
// (falling) `fraction` of `reference`.
double framesUntil(const std::vector<float>& env, size_t from, float reference, float fraction,
                   bool rising)
{
    for (size_t i = from; i < env.size(); ++i) {
        bool reached = rising ? env[i] >= reference * fraction : env[i] < reference * fraction;
        if (reached)
            return double(i - from);
    }
    return double(env.size());
}

// The spectral centroid of the tone in harmonics: 1.0 for a pure sine,
// higher the more energy the frequency modulation moves into the overtones.
double harmonicCentroid(const std::vector<float>& x, size_t from, size_t length)
{
    double weighted = 0.0, total = 0.0;
    for (int k = 1; k <= 24; ++k) {
        double m = magnitudeAt(x, from, length, k * kFm666Hz);
        weighted += k * m * m;
        total += m * m;
    }
    return weighted / total;
}

class FmVoiceOnEachCore : public ::testing::TestWithParam<FmCore> {};

TEST_P(FmVoiceOnEachCore, Tone666SoundsAt66226Hz)
{
    FmRig rig({}, GetParam());
    std::vector<float> x = rig.tone(100, 2100, 2200);
    double measured = zeroCrossingHz(x, 9600, 9600 + 86400);
    EXPECT_NEAR(measured / kFm666Hz, 1.0, 1e-4);
    EXPECT_NEAR(kFm666Hz, 662.26, 0.005);
}

TEST_P(FmVoiceOnEachCore, KeyOnAndKeyOffAreHeardFromTheirFrame)
{
    // Fastest attack and release: the tone starts and ends within a few frames
    // of its register writes, whatever the resampler does in between.
    FmRig rig({}, GetParam());
    std::vector<float> x = rig.tone(100, 350, 400);
    std::vector<float> env = envelope(x);
    float full = *std::max_element(env.begin(), env.end());
    const size_t on = 100 * kFramesPerMs, off = 350 * kFramesPerMs;
    for (size_t i = 0; i + 8 < on; ++i)
        ASSERT_LT(std::fabs(x[i]), 0.01f * full) << "sound before key-on at frame " << i;
    double rise = framesUntil(env, on - 8, full, 0.1f, true);
    // With the fastest attack the tone passes a tenth of its level one frame
    // after the key-on frame; a chip running a frame or two off the stream
    // moves that.
    EXPECT_GE(rise, 8.0);
    EXPECT_LE(rise, 10.0);
    EXPECT_GT(env[off - 1], 0.9f * full);
    EXPECT_LT(env[off + 240], 0.05f * full) << "fastest release is over in 5 ms";
    EXPECT_EQ(rig.sink.timing().late(), 0u);
    EXPECT_EQ(rig.sink.timing().maxLate(), Frames(0));
}

TEST_P(FmVoiceOnEachCore, AfterALongSilenceTheRestingChipWakesOnTheFrame)
{
    // While nothing sounds the chip and its resampler rest; the tone after the
    // silence must start on its frame and at its pitch, whatever chip time the
    // rest skipped (the silences differ by 7 ms: odd fractions of the
    // 4143 : 4000 period of the two rates).
    for (TimeMs silence = 2000; silence < 2000 + 11 * 7; silence += 7) {
        FmRig rig({}, GetParam());
        rig.tone(100, 150, 300);
        const TimeMs on = 150 + silence;
        std::vector<float> x = rig.tone(on, on + 1000, on + 1100);
        const double total = double(rig.sink.cursor().count()) * FmVoice::kChipRateHz / kOutputRateHz;
        EXPECT_LT(double(rig.sink.renderer().fmSamplesGenerated()), 0.5 * total) << "the chip rested";
        std::vector<float> env = envelope(x);
        float full = *std::max_element(env.begin(), env.end());
        const size_t from = size_t(on - 300) * kFramesPerMs;
        for (size_t i = 0; i + 8 < from; i += 16)
            ASSERT_LT(std::fabs(x[i]), 0.01f * full) << "sound in the silence at frame " << i;
        double rise = framesUntil(env, from - 8, full, 0.1f, true);
        EXPECT_GE(rise, 8.0) << silence;
        EXPECT_LE(rise, 10.0) << silence;
        EXPECT_NEAR(zeroCrossingHz(x, from + 4800, from + 4800 + 38400) / kFm666Hz, 1.0, 1e-4) << silence;
        EXPECT_EQ(rig.sink.timing().late(), 0u);
    }
}

TEST_P(FmVoiceOnEachCore, RenderingInSmallOrLargeBlocksGivesTheSameStream)
{
    // Dots and dashes with the settings' envelope (attack and release 4), as a
    // run keys them: each release tail fades out, the chip rests and, in the
    // longer gaps, its resampler sleeps and wakes for the next tone. How far
    // the chip runs at a time follows the blocks asked for; where it rests,
    // sleeps and wakes must not.
    const FmCore core = GetParam();
    auto render = [core](int block) {
        FmRig rig({0xFF, 0xB0, 0x0B, 0x00}, core);
        TimeMs at = 20;
        for (auto [length, gap] : {std::pair<TimeMs, TimeMs>{60, 60}, {180, 60}, {60, 180}, {180, 420},
                                   {60, 13}, {60, 2000}, {180, 60}}) {
            rig.clock.now = at;
            fmKeyOn(rig.pc, kBase);
            rig.clock.now = at + length;
            fmKeyOff(rig.pc, kBase);
            at += length + gap;
        }
        std::vector<float> all;
        while (all.size() < size_t(at) * kFramesPerMs)
            rig.sink.render(Frames(block), all);
        all.resize(size_t(at) * kFramesPerMs);
        return all;
    };
    const std::vector<float> reference = render(1024);
    for (int block : {1, 7, 61, 128, 1000})
        EXPECT_EQ(render(block), reference) << "block " << block;
}

TEST_P(FmVoiceOnEachCore, TimbreOneIsAPureSineAndTheOthersAddEverMoreHarmonics)
{
    double previous = 0.0;
    for (int t = 0; t < 4; ++t) {
        FmVoiceSetup setup;
        setup.modulatorLevel = kTimbre[t];
        FmRig rig(setup, GetParam());
        std::vector<float> x = rig.tone(0, 1200, 1200);
        const size_t from = 4800, length = 48000;
        double centroid = harmonicCentroid(x, from, length);
        if (t == 0) {
            double fundamental = magnitudeAt(x, from, length, kFm666Hz);
            for (int k = 2; k <= 12; ++k)
                EXPECT_LT(dB(magnitudeAt(x, from, length, k * kFm666Hz) / fundamental), -34.0)
                    << "timbre 1, harmonic " << k;
            EXPECT_LT(centroid, 1.01);
        } else {
            EXPECT_GT(centroid, previous + 0.15) << "timbre " << t + 1;
        }
        previous = centroid;
    }
}

TEST_P(FmVoiceOnEachCore, AttackSettingSlowsTheRise)
{
    // spnAttack 0, 6, 9, 11: attack rates 15, 9, 6, 4 in the high nibble.
    double previous = -1.0;
    for (int attack : {0, 6, 9, 11}) {
        FmVoiceSetup setup;
        setup.attackDecay = uint8_t((15 - attack) << 4);
        FmRig rig(setup, GetParam());
        std::vector<float> x = rig.tone(100, 3100, 3100);
        std::vector<float> env = envelope(x);
        float full = env[x.size() - 1];
        double rise = framesUntil(env, 100 * kFramesPerMs, full, 0.9f, true);
        EXPECT_GT(rise, previous) << "attack " << attack;
        previous = rise;
    }
    EXPECT_GT(previous, 20.0 * kFramesPerMs) << "a slow attack takes tens of milliseconds";
}

TEST_P(FmVoiceOnEachCore, ReleaseSettingSlowsTheFall)
{
    double previous = -1.0;
    for (int release : {0, 5, 8, 10}) {
        FmVoiceSetup setup;
        setup.sustainRelease = uint8_t(15 - release);
        FmRig rig(setup, GetParam());
        std::vector<float> x = rig.tone(100, 600, 4000);
        std::vector<float> env = envelope(x);
        float full = env[600 * kFramesPerMs - 1];
        double fall = framesUntil(env, 600 * kFramesPerMs, full, 0.1f, false);
        EXPECT_GT(fall, previous) << "release " << release;
        previous = fall;
    }
    EXPECT_GT(previous, 50.0 * kFramesPerMs);
}

TEST_P(FmVoiceOnEachCore, RateZeroNeverRisesOrNeverFades)
{
    {
        FmVoiceSetup setup;
        setup.attackDecay = 0x00;   // spnAttack 15
        FmRig rig(setup, GetParam());
        std::vector<float> x = rig.tone(100, 900, 1000);
        EXPECT_LT(rms(x, 0, x.size()), 1e-3);
    }
    {
        FmVoiceSetup setup;
        setup.sustainRelease = 0x00;   // spnRelease 15
        FmRig rig(setup, GetParam());
        std::vector<float> x = rig.tone(100, 500, 1500);
        double keyed = rms(x, 300 * kFramesPerMs, 500 * kFramesPerMs);
        double after = rms(x, 1300 * kFramesPerMs, 1500 * kFramesPerMs);
        EXPECT_NEAR(dB(after / keyed), 0.0, 0.5);
    }
}

double keyedLevelDb(FmCore core, uint8_t modulatorLevel, uint8_t carrierLevel)
{
    FmVoiceSetup setup;
    setup.modulatorLevel = modulatorLevel;
    setup.carrierLevel = carrierLevel;
    FmRig rig(setup, core);
    std::vector<float> x = rig.tone(0, 600, 600);
    return dB(rms(x, 4800, 4800 + 19200));
}

TEST_P(FmVoiceOnEachCore, FourCarrierLevelStepsAreThreeDecibelsInEveryTimbre)
{
    // Each volume step moves the carrier level by 4 (0.75 dB each); the
    // waveform of a timbre stays the same, only its level moves.
    for (int t = 0; t < 4; ++t) {
        double louder = keyedLevelDb(GetParam(), kTimbre[t], 0);
        for (int level = 4; level <= 60; level += 4) {
            double softer = keyedLevelDb(GetParam(), kTimbre[t], uint8_t(level));
            EXPECT_NEAR(louder - softer, 3.0, 0.15) << "timbre " << t + 1 << ", carrier level " << level;
            louder = softer;
        }
    }
}

TEST_P(FmVoiceOnEachCore, FullLevelPeaksNearHalfScale)
{
    FmRig rig({}, GetParam());
    std::vector<float> x = rig.tone(0, 500, 500);
    float peak = 0.0f;
    for (float v : x)
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.35f);
    EXPECT_LT(peak, 0.7f);
}

INSTANTIATE_TEST_SUITE_P(Cores, FmVoiceOnEachCore, ::testing::Values(FmCore::Woody, FmCore::Nuked),
                         [](const auto& info) { return std::string(fmCoreName(info.param)); });

TEST(FmCores, TheDefaultCoreGivesNukedsToneTimbreByTimbre)
{
    // The same writes: the level within a quarter decibel and every harmonic
    // that matters (above -30 dB) within one decibel.
    for (int t = 0; t < 4; ++t) {
        FmVoiceSetup setup;
        setup.modulatorLevel = kTimbre[t];
        std::vector<float> x[2];
        for (FmCore core : {FmCore::Woody, FmCore::Nuked}) {
            FmRig rig(setup, core);
            x[size_t(core)] = rig.tone(0, 1200, 1200);
        }
        const size_t from = 4800, length = 48000;
        EXPECT_NEAR(dB(rms(x[0], from, from + length) / rms(x[1], from, from + length)), 0.0, 0.25)
            << "timbre " << t + 1;
        const double reference = magnitudeAt(x[1], from, length, kFm666Hz);
        for (int k = 1; k <= 12; ++k) {
            const double nuked = dB(magnitudeAt(x[1], from, length, k * kFm666Hz) / reference);
            const double woody = dB(magnitudeAt(x[0], from, length, k * kFm666Hz) / reference);
            if (nuked > -30.0) {
                EXPECT_NEAR(woody, nuked, 1.0) << "timbre " << t + 1 << ", harmonic " << k;
            }
        }
    }
}

TEST(FmCores, ASwitchedCoreTakesOverEveryRegister)
{
    // The voice loaded into the default core, then the core switched: the
    // tone is the one of a voice loaded into Nuked's core from the start.
    FmRig switched;
    switched.pc.selectFmCore(FmCore::Nuked);
    FmRig direct({}, FmCore::Nuked);
    std::vector<float> a = switched.tone(100, 400, 500);
    std::vector<float> b = direct.tone(100, 400, 500);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_GT(rms(a, 4800 + 960, 4800 + 9600), 0.1);
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << "frame " << i;
    EXPECT_EQ(switched.sink.renderer().fmCore(), FmCore::Nuked);
}

TEST(FmVoice, AnyFirstSetPortDrivesTheSameChip)
{
    // base+0/1, base+8/9 and the AdLib ports 0x388/0x389 reach the first set.
    double levels[3];
    const uint16_t bases[3] = {kBase, kBase + 8, 0x388};
    for (int i = 0; i < 3; ++i) {
        ManualClock clock;
        OfflineSoundSink sink;
        EmulatedPc pc(clock, sink, kBase);
        loadFmVoice(pc, bases[i], FmVoiceSetup{});
        fmKeyOn(pc, bases[i]);
        std::vector<float> x = sink.renderUntil(300);
        levels[i] = rms(x, 4800, 14400);
    }
    EXPECT_GT(levels[0], 0.1);
    EXPECT_FLOAT_EQ(levels[1], levels[0]);
    EXPECT_FLOAT_EQ(levels[2], levels[0]);
}

TEST(FmVoice, WritesToAnotherBaseStaySilent)
{
    ManualClock clock;
    OfflineSoundSink sink;
    EmulatedPc pc(clock, sink, kBase);
    loadFmVoice(pc, 0x380, FmVoiceSetup{});
    fmKeyOn(pc, 0x380);
    std::vector<float> x = sink.renderUntil(300);
    EXPECT_LT(rms(x, 0, x.size()), 1e-4);
}

} // namespace
