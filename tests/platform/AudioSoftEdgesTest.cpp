// Soft edges of the speaker sound: off, the sound is the hard-keyed one to
// the byte; on, every edge is a raised-cosine ramp whose half-way point lies
// where the hard edge was, and the clicks outside the tone's harmonics drop.

#include "AudioAnalysis.h"

#include "platform/audio/EmulatedPc.h"
#include "platform/audio/OfflineSoundSink.h"
#include "platform/audio/RealtimeAudio.h"
#include "SimulatedDevice.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace audiotest;

// Marks as the sequencer keys them at 130 BpM and 30 BpM, a 10 ms element
// right after a 10 ms gap, and a long one.
constexpr TimeMs kSchedule[][2] = {{50, 96}, {142, 280}, {326, 372}, {464, 474},
                                   {484, 784}, {884, 2084}, {2091, 2101}};

struct Keyed {
    ManualClock clock;
    OfflineSoundSink sink;
    EmulatedPc pc{clock, sink};

    // `softEdgesMs` < 0: the setting is never sent.
    Keyed(uint16_t divisor, int softEdgesMs, bool immediate = false)
    {
        if (softEdgesMs >= 0)
            pc.selectSoftEdges(uint8_t(softEdgesMs));
        pc.setImmediateWrites(immediate);
        for (const auto& m : kSchedule) {
            clock.now = m[0];
            speakerOn(pc, divisor);
            clock.now = m[1];
            speakerOff(pc);
        }
    }
    std::vector<float> render() { return sink.renderUntil(2200); }
};

uint64_t digest(const std::vector<float>& x)
{
    uint64_t h = 1469598103934665603ull;   // FNV-1a over the samples' bits
    for (float v : x) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            h ^= (bits >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    }
    return h;
}

TEST(SoftEdges, OffTheSpeakerSoundIsTheHardKeyedOneToTheByte)
{
    // Digests of these renders as the program made them before soft edges
    // existed: switched off, or never mentioned, nothing may change.
    const struct {
        uint16_t divisor;
        uint64_t digest;
    } fixtures[] = {{39772, 8482099631039949097ull}, {1791, 7220792364182849725ull}, {180, 5847989628396381817ull}};
    for (const auto& f : fixtures) {
        std::vector<float> never = Keyed(f.divisor, -1).render();
        EXPECT_EQ(digest(never), f.digest) << "divisor " << f.divisor;
        EXPECT_EQ(Keyed(f.divisor, 0).render(), never) << "divisor " << f.divisor;
    }
}

// How far (in frames) the middle of the ramp at `edgeFrame` lies from it, by
// the ramp's symmetry: a raised cosine centred on the edge reaches levels
// that sum to 1 a quarter ramp before and after it. Needs a tone whose wave
// holds its sign there (30 Hz, whose half-period outlasts any ramp).
double rampMiddleOffset(const std::vector<float>& x, int64_t edgeFrame, int rampMs)
{
    const double ramp = double(rampMs * kFramesPerMs);
    const int64_t d = int64_t(ramp / 4);
    const double sum = (std::fabs(x[size_t(edgeFrame + d)]) + std::fabs(x[size_t(edgeFrame - d)])) / SpeakerVoice::kLevel;
    const double slopePerFrame = M_PI / (2.0 * ramp) * std::sin(M_PI * (0.5 + double(d) / ramp));
    return (sum - 1.0) / (2.0 * slopePerFrame);
}

TEST(SoftEdges, EachRampsMiddleIsWhereTheHardEdgeWas)
{
    for (int rampMs : {2, 5, 8}) {
        SCOPED_TRACE(::testing::Message() << rampMs << " ms");
        std::vector<float> x = Keyed(39772, rampMs).render();
        for (const auto& m : kSchedule) {
            EXPECT_NEAR(rampMiddleOffset(x, m[0] * kFramesPerMs, rampMs), 0.0, 1.0) << "on at " << m[0];
            EXPECT_NEAR(rampMiddleOffset(x, m[1] * kFramesPerMs, rampMs), 0.0, 1.0) << "off at " << m[1];
        }
    }
}

TEST(SoftEdges, PastItsRampsAMarkIsTheHardKeyedTone)
{
    // The wave is started half a ramp early in the phase it would have had,
    // and runs on through the fade: between the ramps it is the hard-keyed
    // wave, and before and after them silence. (After a gap shorter than
    // the ramp the wave never stopped: it goes on in its own phase.)
    for (uint16_t divisor : {uint16_t(1791), uint16_t(180)}) {
        const std::vector<float> hard = Keyed(divisor, 0).render();
        for (int rampMs : {2, 8}) {
            SCOPED_TRACE(::testing::Message() << rampMs << " ms, divisor " << divisor);
            const std::vector<float> x = Keyed(divisor, rampMs).render();
            const int64_t reach = rampMs * kFramesPerMs / 2 + SpeakerVoice::kStepHalfWidth;
            for (size_t i = 0; i < std::size(kSchedule); ++i) {
                const auto& m = kSchedule[i];
                if (i > 0 && m[0] - kSchedule[i - 1][1] < rampMs)
                    continue;
                for (int64_t k = m[0] * kFramesPerMs + reach; k < m[1] * kFramesPerMs - reach; ++k)
                    ASSERT_NEAR(x[size_t(k)], hard[size_t(k)], 1e-5f) << k;
            }
            for (int64_t k = 0; k < kSchedule[0][0] * kFramesPerMs - reach; ++k)
                ASSERT_EQ(x[size_t(k)], 0.0f) << k;
            for (size_t k = size_t(kSchedule[std::size(kSchedule) - 1][1] * kFramesPerMs + reach); k < x.size(); ++k)
                ASSERT_EQ(x[k], 0.0f) << k;
        }
    }
}

TEST(SoftEdges, RiseAndFallAsARaisedCosineOfTheChosenLength)
{
    // A 30 Hz wave keeps its sign through most of a ramp, so |x| follows the
    // envelope; a raised cosine goes from 10 % to 90 % in 0.59 of its length.
    const float low = 0.1f * SpeakerVoice::kLevel, high = 0.9f * SpeakerVoice::kLevel;
    auto firstFrom = [](const std::vector<float>& x, size_t k, float level) {
        while (std::fabs(x[k]) < level)
            ++k;
        return double(k);
    };
    auto lastBefore = [](const std::vector<float>& x, size_t k, float level) {
        while (std::fabs(x[k]) < level)
            --k;
        return double(k);
    };
    const size_t on = 884 * kFramesPerMs - 6 * kFramesPerMs;    // before the rise of the sixth mark
    const size_t off = 784 * kFramesPerMs + 6 * kFramesPerMs;   // after the fall of the fifth
    for (int rampMs : {0, 2, 5, 8}) {
        std::vector<float> x = Keyed(39772, rampMs).render();
        const double rise = firstFrom(x, on, high) - firstFrom(x, on, low);
        const double fall = lastBefore(x, off, low) - lastBefore(x, off, high);
        const double expected = 0.5903 * rampMs * kFramesPerMs;
        EXPECT_NEAR(rise, expected, 2.0) << rampMs << " ms";
        EXPECT_NEAR(fall, expected, 2.0) << rampMs << " ms";
    }
}

TEST(SoftEdges, TakeTheClicksOutOfTheSpeakerSound)
{
    // PARIS at 130 BpM (46 ms dots) at 666 Hz.
    auto keyed = [](int rampMs) {
        ManualClock clock;
        OfflineSoundSink sink;
        EmulatedPc pc{clock, sink};
        if (rampMs > 0)
            pc.selectSoftEdges(uint8_t(rampMs));
        const TimeMs end = keyPattern(pc, clock, kParisThrice, 1791, 46, 50);
        return sink.renderUntil(end + 50);
    };
    const double toneHz = double(SpeakerVoice::kPitClockHz) / 1791.0;
    const double hard = splatterDb(keyed(0), toneHz);
    EXPECT_GT(hard, -30.0) << "hard edges click";
    EXPECT_LT(splatterDb(keyed(5), toneHz), hard - 25.0);
}

TEST(SoftEdges, TheSidetonesRampStartsAtTheKeyEdgeAndKeepsTheMark)
{
    // Send mode's writes are played at once, so no ramp can start before
    // its edge: the ramp starts where the hard edge is heard, its middle
    // half a ramp later, and both edges alike, so the mark keeps its length.
    auto heard = [](int rampMs) {
        RealtimeAudio core(40.0);
        ManualClock clock;
        EmulatedPc pc(clock, core);
        pc.setImmediateWrites(true);
        if (rampMs > 0)
            pc.selectSoftEdges(uint8_t(rampMs));
        SimulatedDevice device(core);
        device.runUntil(1100);
        const size_t from = device.heard.size();
        clock.now = 1100;
        speakerOn(pc, 39772);
        device.runUntil(1160);
        clock.now = 1160;
        speakerOff(pc);
        device.runUntil(1300);
        EXPECT_EQ(core.lateWrites(), 0u);
        return std::vector<float>(device.heard.begin() + long(from), device.heard.end());
    };
    std::vector<Mark> hard = findMarks(heard(0), 0.5f * SpeakerVoice::kLevel, 24);
    ASSERT_EQ(hard.size(), 1u);
    const int64_t on = std::llround(hard[0].startFrame), off = std::llround(hard[0].endFrame);
    for (int rampMs : {2, 8}) {
        const int64_t half = rampMs * kFramesPerMs / 2;
        std::vector<float> x = heard(rampMs);
        EXPECT_NEAR(rampMiddleOffset(x, on + half, rampMs), 0.0, 1.0) << rampMs << " ms";
        EXPECT_NEAR(rampMiddleOffset(x, off + half, rampMs), 0.0, 1.0) << rampMs << " ms";
        for (int64_t k = 0; k <= on; ++k)
            ASSERT_EQ(x[size_t(k)], 0.0f) << k << ", " << rampMs << " ms";
    }
}

} // namespace
