// The PC speaker as rendered: pitch, band limit, level and sample-exact edges.

#include "AudioAnalysis.h"

#include "platform/audio/EmulatedPc.h"
#include "platform/audio/OfflineSoundSink.h"

#include <gtest/gtest.h>

namespace {

using namespace audiotest;

// `pc` is declared last because members are built in declaration order and it is given the clock
// and the sink.
struct SpeakerRig {
    ManualClock clock;
    OfflineSoundSink sink;
    EmulatedPc pc{clock, sink};

    // Moves the clock before each write, so the write happens at that time. The clock stays at
    // `offMs`, so calls on one rig go in rising time order.
    void toneAt(TimeMs onMs, TimeMs offMs, uint16_t divisor)
    {
        clock.now = onMs;
        speakerOn(pc, divisor);
        clock.now = offMs;
        speakerOff(pc);
    }
};

class SpeakerPitch : public ::testing::TestWithParam<int> {};

TEST_P(SpeakerPitch, SoundsAtTheTimerClockOverTheDivisor)
{
    const int toneHz = GetParam();
    // The cast drops the fraction, so the tone is not quite the one asked for: 440 Hz gives
    // divisor 2711 and 440.125 Hz. The expected pitch therefore comes from the divisor; against
    // 440 Hz the 2e-6 tolerance would fail.
    const auto divisor = uint16_t(SpeakerVoice::kPitClockHz / toneHz);
    SpeakerRig rig;
    rig.toneAt(0, 2000, divisor);
    std::vector<float> x = rig.sink.renderUntil(2000);
    double expected = double(SpeakerVoice::kPitClockHz) / divisor;
    double measured = zeroCrossingHz(x, 4800, 4800 + 86400);
    EXPECT_NEAR(measured / expected, 1.0, 2e-6) << "divisor " << divisor;
}

INSTANTIATE_TEST_SUITE_P(Tones, SpeakerPitch, ::testing::Values(30, 440, 666, 1000, 6600));

TEST(Speaker, Tone666IsTheTimerClockOver1791)
{
    SpeakerRig rig;
    rig.toneAt(0, 3000, 1791);
    std::vector<float> x = rig.sink.renderUntil(3000);
    EXPECT_NEAR(zeroCrossingHz(x, 480, 480 + 2 * 48000), 1193180.0 / 1791.0, 0.002);
}

TEST(Speaker, HighestToneHasNoAliases)
{
    // 6600 Hz: divisor 180, 6628.8 Hz. Its 3rd harmonic is below Nyquist; the
    // 5th, 7th, 9th... must not fold back into the audible band.
    SpeakerRig rig;
    rig.toneAt(0, 2000, 180);
    std::vector<float> x = rig.sink.renderUntil(2000);
    const double f0 = 1193180.0 / 180.0;
    const size_t from = 4800, length = 48000;
    double fundamental = magnitudeAt(x, from, length, f0);
    // An ideal square wave has its 3rd harmonic at a third of the fundamental; a sixth lets the
    // band limit take up to half of it, here at 19886 Hz.
    EXPECT_GT(magnitudeAt(x, from, length, 3 * f0), fundamental / 6.0) << "the 3rd harmonic stays";
    for (int k = 5; k <= 41; k += 2) {
        // Where sampling at 48000 Hz puts the harmonic: its distance to the nearest multiple of
        // the rate. The 5th, 33144 Hz, lands at 14856 Hz and is checked; the 11th, 72917 Hz, lands
        // at 23083 Hz and is skipped.
        double alias = std::fabs(std::remainder(k * f0, double(kOutputRateHz)));
        if (alias < 20.0 || alias > 20000.0)
            continue;
        double level = dB(magnitudeAt(x, from, length, alias) / fundamental);
        EXPECT_LT(level, -70.0) << "harmonic " << k << " folds to " << alias << " Hz";
    }
}

TEST(Speaker, PeaksAtItsLevelWithTheBandLimitsRipple)
{
    SpeakerRig rig;
    rig.toneAt(0, 500, 1791);
    std::vector<float> x = rig.sink.renderUntil(500);
    float peak = 0.0f;
    for (float v : x)
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, SpeakerVoice::kLevel);
    EXPECT_LT(peak, 1.2f * SpeakerVoice::kLevel) << "the edges' ripple stays small";
}

TEST(Speaker, SilentUnlessGateAndDataAreBothSet)
{
    struct Case {
        uint8_t port61;
        bool sounds;
    };
    for (Case c : {Case{0x20, false}, Case{0x21, false}, Case{0x22, false}, Case{0x23, true}}) {
        SpeakerRig rig;
        // Sets timer channel 2 to a square wave, then sends the divisor low byte first: 0xFF and
        // 0x06 make 0x06FF, which is 1791. Port 0x61 then decides: bit 0 is the gate, bit 1 the
        // speaker data.
        rig.pc.out(0x43, 0xB6);
        rig.pc.out(0x42, 0xFF);
        rig.pc.out(0x42, 0x06);
        rig.pc.out(0x61, c.port61);
        std::vector<float> x = rig.sink.renderUntil(200);
        // Gate off with data on holds the cone still: at most a DC level.
        double ac = magnitudeAt(x, 2400, 4800, 1193180.0 / 1791.0);
        EXPECT_EQ(ac > 0.05, c.sounds) << std::hex << int(c.port61);
    }
}

TEST(Speaker, SilenceIsExactlyZero)
{
    SpeakerRig rig;
    rig.toneAt(10, 60, 1791);
    std::vector<float> x = rig.sink.renderUntil(200);
    // The tone runs from 10 to 60 ms, frames 480 to 2880. A band-limited edge spreads
    // `kStepHalfWidth` frames to either side, so exact zero is required only outside that reach.
    for (size_t i = 0; i < 480 - SpeakerVoice::kStepHalfWidth; ++i)
        ASSERT_EQ(x[i], 0.0f) << i;
    for (size_t i = 2880 + SpeakerVoice::kStepHalfWidth + 1; i < x.size(); ++i)
        ASSERT_EQ(x[i], 0.0f) << i;
}

TEST(Speaker, MarksAndGapsLastTheirMillisecondsToTheFrame)
{
    // Durations as the sequencer keys them at 130 BpM and 30 BpM, a short
    // 10 ms element and a long one, at the speed range's three tones.
    const TimeMs schedule[][2] = {{50, 96}, {142, 280}, {326, 372}, {464, 474},
                                  {484, 784}, {884, 2084}, {2091, 2101}};
    // Half a wave at divisor 39772 lasts 16.7 ms, so a 10 ms mark is shorter than that and must
    // still have both edges in place.
    for (uint16_t divisor : {uint16_t(39772), uint16_t(1791), uint16_t(180)}) {
        SpeakerRig rig;
        for (const auto& m : schedule)
            rig.toneAt(m[0], m[1], divisor);
        std::vector<float> x = rig.sink.renderUntil(2200);
        std::vector<Mark> marks = findMarks(x, 0.5f * SpeakerVoice::kLevel, 24);
        ASSERT_EQ(marks.size(), std::size(schedule)) << "divisor " << divisor;
        for (size_t i = 0; i < marks.size(); ++i) {
            EXPECT_NEAR(marks[i].startFrame, double(schedule[i][0] * kFramesPerMs), 1.0)
                << "mark " << i << " divisor " << divisor;
            EXPECT_NEAR(marks[i].endFrame, double(schedule[i][1] * kFramesPerMs), 1.0)
                << "mark " << i << " divisor " << divisor;
        }
    }
}

TEST(Speaker, ToneOnWhileSoundingRestartsTheWaveAndKeepsSounding)
{
    SpeakerRig rig;
    rig.clock.now = 0;
    speakerOn(rig.pc, 1791);
    rig.clock.now = 100;
    speakerOn(rig.pc, 1000);   // a second ToneOn, now at 1193 Hz
    rig.clock.now = 300;
    speakerOff(rig.pc);
    std::vector<float> x = rig.sink.renderUntil(400);
    std::vector<Mark> marks = findMarks(x, 0.5f * SpeakerVoice::kLevel, 24);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_NEAR(marks[0].endFrame, 300.0 * kFramesPerMs, 1.0);
    // Measured from 105 to 295 ms, 5 ms clear of the restart and the end, so that only the second
    // tone counts.
    EXPECT_NEAR(zeroCrossingHz(x, 4800 + 240, 14400 - 240), 1193.18, 0.01);
}

TEST(Speaker, RenderingInSmallOrLargeBlocksGivesTheSameStream)
{
    auto render = [](int block) {
        SpeakerRig rig;
        rig.toneAt(3, 41, 1791);
        rig.toneAt(55, 99, 180);
        std::vector<float> all;
        // Whole blocks overshoot 6000 frames by different amounts (two of 4096 make 8192), so the
        // result is cut to a common length. 6000 frames are 125 ms, past the last edge at 99 ms.
        while (all.size() < 6000)
            rig.sink.render(Frames(block), all);
        all.resize(6000);
        return all;
    };
    std::vector<float> reference = render(4096);
    for (int block : {1, 7, 128, 1000})
        EXPECT_EQ(render(block), reference) << "block " << block;
}

} // namespace
