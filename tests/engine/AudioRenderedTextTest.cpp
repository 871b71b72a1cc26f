// A text keyed by the real sequencer and tone output, in virtual time, through
// the emulated PC into rendered audio: every mark and gap at its millisecond.

#include "engine/MorseEngine.h"
#include "platform/VirtualTimerService.h"
#include "platform/audio/EmulatedPc.h"
#include "platform/audio/OfflineSoundSink.h"

#include "platform/AudioAnalysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using audiotest::Mark;

// Runs the engine, the emulated PC and an offline sink on one virtual clock. Keying leaves
// time-stamped chip writes in the sink, which renderUntil() turns into samples. The members are
// built in declaration order, and each one needs those above it: the sink starts at the clock's
// time, and the engine takes both the clock and the PC.
struct Rig {
    VirtualTimerService timers;
    OfflineSoundSink sound{timers.nowMs()};
    EmulatedPc pc{timers, sound, EmulatedPc::kDefaultCardBase};
    MorseEngine engine{timers, pc};

    explicit Rig(const ToneSettings& settings, int16_t speedBpm)
    {
        // The card is set up and detected before prepareProducer(), so a rig is ready to key as
        // soon as it is constructed.
        engine.tone.settleCardAddress({});
        engine.tone.InitSynth();
        engine.tone.ResetAndDetect();
        engine.fixedHost.toneHz = int16_t(settings.toneHz);
        engine.prepareProducer(speedBpm, settings);
    }
};

// The durations the text must be keyed with: alternating marks and gaps,
// built from the patterns and the timing record, not from the sequencer.
std::vector<int32_t> expectedDurations(const MorseTables& tables, const ElementTiming& t,
                                       const std::string& text)
{
    // Starts and ends with a mark, so marks sit at even indexes, gaps at odd ones, and n marks
    // give 2n - 1 entries.
    std::vector<int32_t> d;
    // Silence gathered since the last mark; it is stored only when another mark follows, so
    // trailing spaces leave no entry.
    int32_t pendingGap = 0;
    bool started = false;
    for (char c : text) {
        // The cast keeps bytes above 127, such as \xC4, from becoming negative where char is
        // signed.
        const MorsePattern& p = tables.pattern(uint8_t(c));
        if (c == ' ') {
            // Adds to the element gap already pending, and the next character adds its own gap, so
            // a single space yields element, word and character gap together.
            pendingGap += t.wordGapMs;
            continue;
        }
        if (started)
            pendingGap += t.charGapMs;   // on top of the last element gap
        for (char s : p.view()) {
            // A plus inside a pattern widens the gap by one character gap without producing a
            // mark.
            if (s == '+') {
                pendingGap += t.charGapMs;
                continue;
            }
            if (started)
                d.push_back(pendingGap);
            d.push_back(s == '.' ? t.dotMs : t.dashMs);
            // Assigned, not added: the earlier gap has just been stored, or is dropped if it came
            // before the first mark.
            pendingGap = t.elementGapMs;
            started = true;
        }
    }
    return d;
}

// Uses the same layout as expectedDurations(), so the two can be compared directly: marks (100,
// 150) and (200, 350) give 50, 50, 150.
std::vector<int32_t> markGapDurations(const std::vector<std::pair<TimeMs, TimeMs>>& marks)
{
    std::vector<int32_t> d;
    for (size_t i = 0; i < marks.size(); ++i) {
        if (i > 0)
            d.push_back(int32_t(marks[i].first - marks[i - 1].second));
        d.push_back(int32_t(marks[i].second - marks[i].first));
    }
    return d;
}

struct SpeedCase {
    int16_t bpm;
    const char* text;
};

class RenderedSpeakerText : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(RenderedSpeakerText, EveryMarkAndGapLastsItsNominalDurationToTheFrame)
{
    const SpeedCase& c = GetParam();
    Rig rig(ToneSettings{false, 666, 0, 0, 15, 1}, c.bpm);
    const std::string text = c.text;
    ASSERT_TRUE(rig.engine.sequencer.KeyText(text));
    // KeyText() advances the virtual clock while it keys, so the time is now at the end of the
    // text; the extra 100 ms lets the last mark end inside the rendering.
    std::vector<float> x = rig.sound.renderUntil(rig.timers.nowMs() + 100);

    std::vector<Mark> found = audiotest::findMarks(x, 0.5f * SpeakerVoice::kLevel, 24);
    std::vector<int32_t> expected = expectedDurations(rig.engine.tables, rig.engine.timing, text);
    // Must stop the test on a mismatch, because the loop indexes expected by mark number. With no
    // marks found the unsigned subtraction wraps to a huge value, which fails here too.
    ASSERT_EQ(found.size() * 2 - 1, expected.size());
    double previousEnd = 0.0;
    for (size_t i = 0; i < found.size(); ++i) {
        double mark = found[i].endFrame - found[i].startFrame;
        // Durations are in milliseconds and edges in frames; at 48 frames per millisecond a 10 ms
        // mark must measure 480 frames, give or take one.
        EXPECT_NEAR(mark, double(expected[2 * i]) * kFramesPerMs, 1.0) << "mark " << i;
        if (i > 0) {
            double gap = found[i].startFrame - previousEnd;
            EXPECT_NEAR(gap, double(expected[2 * i - 1]) * kFramesPerMs, 1.0) << "gap before mark " << i;
        }
        previousEnd = found[i].endFrame;
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, RenderedSpeakerText,
                         ::testing::Values(SpeedCase{130, "paris cq"}, SpeedCase{30, "ab 5"},
                                           SpeedCase{600, "test de dl"}, SpeedCase{200, "\xC4 ok"}));

TEST(RenderedFmText, KeyOnAndKeyOffWritesFollowTheTimingAndAreAppliedOnTheirFrame)
{
    Rig rig(ToneSettings{true, 666, 4, 4, 15, 2}, 130);
    const std::string text = "cq de qb";
    ASSERT_TRUE(rig.engine.sequencer.KeyText(text));
    rig.sound.renderUntil(rig.timers.nowMs() + 100);

    // Register 0xB0 of the first set: bit 5 is the key.
    std::vector<std::pair<TimeMs, TimeMs>> marks;
    // An OPL data write does not name its register, so the last address written has to be
    // remembered to know where the data goes.
    uint8_t address = 0;
    bool keyed = false;
    for (const ChipWrite& w : rig.sound.writes()) {
        if (w.port == ChipPort::OplAddress)
            address = w.value;
        if (w.port != ChipPort::OplData || address != 0xB0)
            continue;
        bool on = (w.value & 0x20) != 0;
        // Only changes of the key bit count, since the same register also holds pitch bits and can
        // be written again without a new key-on.
        if (on && !keyed)
            marks.emplace_back(w.stampMs, w.stampMs);
        if (!on && keyed)
            marks.back().second = w.stampMs;
        keyed = on;
    }
    // Compares the write stamps, not the audio, so the match must be exact to the millisecond.
    EXPECT_EQ(markGapDurations(marks), expectedDurations(rig.engine.tables, rig.engine.timing, text));
    EXPECT_EQ(rig.sound.timing().late(), 0u);
}

// The keyed level of the FM voice at one volume setting, through the
// volume handler as the window calls it.
double fmLevelDb(int32_t timbre, int32_t volume)
{
    Rig rig(ToneSettings{true, 666, 0, 0, 15, timbre}, 200);
    rig.engine.tone.spnLautstaerkeChange(volume, timbre);
    rig.engine.tone.ToneOn();
    rig.timers.runUntil(rig.timers.nowMs() + 300);
    // The last write made by ToneOn() serves as the start of the tone.
    TimeMs on = rig.sound.writes().back().stampMs;
    std::vector<float> x = rig.sound.renderUntil(on + 300);
    // Skips the first 50 ms of the tone and measures 9600 frames, 200 ms, which ends before the
    // rendering does at 300 ms.
    size_t from = size_t(Frames::fromMs(on + 50).count());
    return audiotest::dB(audiotest::rms(x, from, from + 9600));
}

TEST(RenderedFmText, EachVolumeStepIsThreeDecibelsAfterTheTimbreCorrection)
{
    for (int32_t timbre = 1; timbre <= 4; ++timbre) {
        const int32_t correction = TimbreVolumeCorrection(timbre);
        double louder = fmLevelDb(timbre, 15);
        // Each pass compares a volume with the one above it. With a correction of 2, going from 3
        // to 2 must drop 3 dB (2 + 1 - 2 = 1), while going from 2 to 1 must change nothing (1 + 1
        // - 2 = 0).
        for (int32_t volume = 14; volume >= 0; --volume) {
            double softer = fmLevelDb(timbre, volume);
            // Below the correction the level stays at its floor.
            double step = volume + 1 - correction >= 1 ? 3.0 : 0.0;
            EXPECT_NEAR(louder - softer, step, 0.15) << "timbre " << timbre << ", volume " << volume;
            louder = softer;
        }
    }
}

} // namespace
