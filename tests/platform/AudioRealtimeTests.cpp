// The real-time sink's core, driven like a device: buffers requested at
// stated clock times, as the audio thread would.

#include "AudioAnalysis.h"
#include "SimulatedDevice.h"

#include "platform/audio/EmulatedPc.h"
#include "platform/audio/RealtimeAudio.h"
#include "platform/audio/SoundOutput.h"
#include "platform/audio/WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <random>
#include <sstream>
#include <thread>

namespace {

using namespace audiotest;

constexpr int kBuffer = 128;

TEST(RealtimeAudio, WritesAreHeardTheFixedLatencyAfterTheirStamps)
{
    // Two minutes at ±80 ppm drift the device clock by 9.6 ms (460 frames)
    // against the system clock: far beyond the tolerance unless the sink
    // follows the device's own time, with small buffers and with the
    // largest a sound server uses.
    struct Case {
        int period;
        double ppm;
    };
    for (auto [period, ppm] : {Case{kBuffer, 0.0}, Case{kBuffer, 80.0}, Case{kBuffer, -80.0}, Case{8192, 80.0},
                               Case{8192, -80.0}}) {
        SCOPED_TRACE(::testing::Message() << period << " frames per buffer");
        RealtimeAudio core(15.0);
        ManualClock clock;
        EmulatedPc pc(clock, core);
        SimulatedDevice device(core, period);
        device.ppm = ppm;
        device.runUntil(1100);
        // The look-ahead the first callbacks measured, from the device's lead.
        const double latency = core.latencyMs();
        EXPECT_GE(latency, 15.0);
        // Tones written just in time (a callback before they are due).
        std::vector<std::pair<TimeMs, TimeMs>> tones;
        for (TimeMs t = 1200; t < 1200 + 120000; t += 12000)
            tones.emplace_back(t, t + 40);
        for (auto [on, off] : tones) {
            device.runUntil(double(on) - 5);
            clock.now = on;
            speakerOn(pc, 1791);
            device.runUntil(double(off) - 5);
            clock.now = off;
            speakerOff(pc);
        }
        device.runUntil(1200 + 120000 + 100);
        std::vector<Mark> marks = findMarks(device.heard, 0.5f * SpeakerVoice::kLevel, 24);
        ASSERT_EQ(marks.size(), tones.size()) << ppm;
        // The smoothed map trails a drifting clock by what it drifts in the
        // 63 buffers the smoothing spans (0.9 ms with the largest buffers),
        // and holds that distance.
        const double trail = 63.0 * period * std::fabs(ppm) * 1e-6;
        for (size_t i = 0; i < marks.size(); ++i) {
            // The latency holds across two minutes of a drifting device clock.
            EXPECT_NEAR(marks[i].startFrame, device.frameAt(double(tones[i].first) + latency), 2.0 + trail)
                << "tone " << i << " at " << ppm << " ppm";
            // Both edges land on whole frames of a clock that runs 80 ppm off.
            EXPECT_NEAR(marks[i].endFrame - marks[i].startFrame, 40.0 * kFramesPerMs, 1.5);
        }
        EXPECT_EQ(core.timing().late(), 0u);
        EXPECT_EQ(core.lateWrites(), 0u);
        EXPECT_EQ(core.mapResets(), 0u);
        EXPECT_EQ(core.latencyMs(), latency) << "steady device, steady look-ahead";
    }
}

TEST(RealtimeAudio, AWriteTooLateDelaysTheTimelineAndAOneSecondSilenceGivesItBack)
{
    RealtimeAudio core(10.0);
    ManualClock clock;
    EmulatedPc pc(clock, core);
    SimulatedDevice device(core);
    device.runUntil(1100);
    const double latency = core.latencyMs();
    // A dot on at 1100, then the off at 1130 and a second dot at 1160..1190,
    // all written only at 1100 + latency + 30 ms, when the first one's frame
    // has long been played.
    device.runUntil(1100 + latency + 30);
    clock.now = 1100;
    speakerOn(pc, 1791);
    clock.now = 1130;
    speakerOff(pc);
    clock.now = 1160;
    speakerOn(pc, 1791);
    clock.now = 1190;
    speakerOff(pc);
    size_t before = device.heard.size();
    device.runUntil(1500);
    EXPECT_GE(core.lateWrites(), 1u);
    EXPECT_GT(core.delayMs(), 25.0);
    EXPECT_EQ(core.lookaheadInUseMs(), core.latencyMs() + core.delayMs());
    std::vector<float> after(device.heard.begin() + long(before), device.heard.end());
    std::vector<Mark> marks = findMarks(after, 0.5f * SpeakerVoice::kLevel, 24);
    ASSERT_EQ(marks.size(), 2u) << "nothing merged, nothing dropped";
    EXPECT_LT(marks[0].startFrame, double(kBuffer + AudioRenderer::kLookahead.count()))
        << "as soon as possible: within the next buffer and the look-ahead";
    // Both marks and the gap between them keep their durations.
    EXPECT_NEAR(marks[0].endFrame - marks[0].startFrame, 30.0 * kFramesPerMs, 1.5);
    EXPECT_NEAR(marks[1].startFrame - marks[0].endFrame, 30.0 * kFramesPerMs, 1.5);
    EXPECT_NEAR(marks[1].endFrame - marks[1].startFrame, 30.0 * kFramesPerMs, 1.5);

    // Two seconds of silence later, a tone written in time: the delay is
    // given back, the look-ahead is its base again.
    const double delay = core.delayMs();
    device.runUntil(3190 - 5);
    clock.now = 3190;
    speakerOn(pc, 1791);
    device.runUntil(3300);
    EXPECT_EQ(core.delayMs(), 0.0);
    EXPECT_EQ(core.lookaheadInUseMs(), latency);
    std::vector<float> last(device.heard.begin() + long(before), device.heard.end());
    marks = findMarks(last, 0.5f * SpeakerVoice::kLevel, 24);
    ASSERT_EQ(marks.size(), 3u);
    double silenceMs = (marks[2].startFrame - marks[1].endFrame) / kFramesPerMs;
    EXPECT_NEAR(silenceMs, 2000.0 - delay, 0.1) << "the silence is shorter by the delay";
    EXPECT_NEAR(marks[2].startFrame + double(before), device.frameAt(3190 + latency), 2.0);
}

/// Keys 60 ms tones with 60 ms gaps from `fromMs` for `durationMs`, written
/// in time, while the device plays; returns the stamp of the last tone-off.
TimeMs keyTones(EmulatedPc& pc, ManualClock& clock, SimulatedDevice& device, TimeMs fromMs, TimeMs durationMs)
{
    TimeMs lastOff = fromMs;
    for (TimeMs on = fromMs; on < fromMs + durationMs; on += 120) {
        device.runUntil(double(on));
        clock.now = on;
        speakerOn(pc, 1791);
        device.runUntil(double(on + 60));
        clock.now = lastOff = on + 60;
        speakerOff(pc);
    }
    return lastOff;
}

// The sound server freezes in the middle of a run: while it stands, the
// window keys on; once it goes on, the rest of the run is heard with every
// element intact, late by the stall. Then a pause, and the next run.
class DeviceStall : public ::testing::TestWithParam<double> {
protected:
    void SetUp() override
    {
        device.runUntil(1100);
        base = core.latencyMs();
    }
    /// Keys a run that the device freezes in; returns its last tone-off.
    TimeMs keyARunWithAFreeze()
    {
        keyTones(pc, clock, device, 1200, 960);
        device.freeze(GetParam());
        freezeEnd = device.callbacksRun();
        return keyTones(pc, clock, device, 2160, TimeMs(GetParam()) + 1920);
    }
    /// Keys the next run after `pauseMs` of silence; its last tone ends where
    /// it ends without a stall: its tone-off stamp plus the base look-ahead.
    void expectTheNextRunInTime(TimeMs stalledRunEnd, TimeMs pauseMs)
    {
        const TimeMs nextRunEnd = keyTones(pc, clock, device, stalledRunEnd + pauseMs, 1200);
        device.runUntil(double(nextRunEnd) + 500);
        std::vector<Mark> marks = findMarks(device.heard, 0.5f * SpeakerVoice::kLevel, 24);
        ASSERT_GE(marks.size(), 11u);
        EXPECT_NEAR(device.heardAtMs(marks.back().endFrame), double(nextRunEnd) + base, 0.5);
        EXPECT_NEAR(marks.back().endFrame - marks.back().startFrame, 60.0 * kFramesPerMs, 1.5);
        // The silence before the run was heard for more than a second.
        const Mark& runStart = marks[marks.size() - 10];
        const Mark& before = marks[marks.size() - 11];
        EXPECT_GT(runStart.startFrame - before.endFrame, 1000.0 * kFramesPerMs);
    }

    RealtimeAudio core{10.0};
    ManualClock clock;
    EmulatedPc pc{clock, core};
    SimulatedDevice device{core};
    double base = 0.0;
    size_t freezeEnd = 0;   // the first callback after the freeze
};

TEST_P(DeviceStall, TheLookaheadIsBackAtItsBaseInTheNextSilence)
{
    const TimeMs stalledRunEnd = keyARunWithAFreeze();
    EXPECT_GT(core.lookaheadInUseMs(), base + GetParam() - 130) << "the rest of the run is late by the stall";

    // In the silence, before anything else is written, the look-ahead is
    // its base again: whatever comes next is heard in time.
    const TimeMs pauseMs = TimeMs(GetParam()) + 1500;
    device.runUntil(double(stalledRunEnd + pauseMs));
    EXPECT_EQ(core.lookaheadInUseMs(), base);
    EXPECT_EQ(core.delayMs(), 0.0);
    expectTheNextRunInTime(stalledRunEnd, pauseMs);
    EXPECT_EQ(core.latencyMs(), base) << "the stall did not raise the base";
}

TEST_P(DeviceStall, ALookaheadThatStaleCallbackTimesRaisedComesBackInTheNextSilence)
{
    // A little after the freeze the server tells the cycles' times too
    // early for a while, by most of the stall at first and half a period
    // less at each callback (JACK's estimate of its cycles catching up): the
    // callbacks seem to lead by far more than they do, and the look-ahead
    // grows.
    const double stallMs = GetParam();
    const double periodMs = device.periodFrames / double(kFramesPerMs);
    device.staleMs = [this, stallMs, periodMs](size_t index) {
        const size_t from = freezeEnd + 80;
        const double stale = std::min(stallMs, 1000.0) * 0.95 - double(index - from) * periodMs * 0.5;
        return freezeEnd > 0 && index >= from ? std::max(stale, 0.0) : 0.0;
    };
    const TimeMs stalledRunEnd = keyARunWithAFreeze();
    EXPECT_GT(core.latencyMs(), base + 100.0) << "the stale times raised the look-ahead";

    // Once the device keeps time again, a pause: the look-ahead is its base
    // again, and the next run is heard in time.
    const TimeMs pauseMs = TimeMs(stallMs) + 6000;
    device.runUntil(double(stalledRunEnd + pauseMs));
    EXPECT_EQ(core.latencyMs(), base);
    EXPECT_EQ(core.lookaheadInUseMs(), base);
    expectTheNextRunInTime(stalledRunEnd, pauseMs);
}

INSTANTIATE_TEST_SUITE_P(StallMs, DeviceStall, ::testing::Values(300.0, 1000.0, 3000.0, 10000.0));

TEST(RealtimeAudio, ImmediateWritesArePlayedAtOnceWhateverTheirStamp)
{
    RealtimeAudio core(40.0);
    ManualClock clock;
    EmulatedPc pc(clock, core);
    pc.setImmediateWrites(true);
    SimulatedDevice device(core);
    device.runUntil(1100);
    clock.now = 1100;
    speakerOn(pc, 1791);
    size_t before = device.heard.size();
    device.runUntil(1200);
    std::vector<float> after(device.heard.begin() + long(before), device.heard.end());
    std::vector<Mark> marks = findMarks(after, 0.5f * SpeakerVoice::kLevel, 24);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_LE(marks[0].startFrame, double(SpeakerVoice::kStepHalfWidth + 1))
        << "in the very next buffer, not 40 ms later";
    EXPECT_EQ(core.lateWrites(), 0u);
    EXPECT_EQ(core.delayMs(), 0.0) << "immediate writes move no timeline";
}

// Send mode's sidetone on a device with 256-frame periods: from each key
// edge, at seeded moments between the callbacks, to the first sound the
// device is handed (its own output delay is the same for both and not
// counted). The FM chip runs ahead of the output by its resampler, so its
// key-on is placed where the chip has got to rather than a whole look-ahead on.
std::vector<double> sidetoneLatenciesMs(bool fm)
{
    constexpr int kPeriod = 256;
    RealtimeAudio core(RealtimeAudio::minLatencyFor(double(kPeriod) / kFramesPerMs));
    ManualClock clock;
    EmulatedPc pc(clock, core);
    if (fm)
        loadFmVoice(pc, EmulatedPc::kDefaultCardBase, FmVoiceSetup{});
    pc.setImmediateWrites(true);
    SimulatedDevice device(core, kPeriod);
    std::mt19937 rng(18);
    std::uniform_real_distribution<double> within(0.0, double(kPeriod) / kFramesPerMs);
    std::vector<double> latencies;
    double edgeMs = 1500.0;
    for (int press = 0; press < 40; ++press) {
        edgeMs += 200.0 + within(rng);
        device.runUntil(edgeMs);
        const size_t from = device.heard.size();
        clock.now = TimeMs(std::ceil(edgeMs));
        if (fm)
            fmKeyOn(pc, EmulatedPc::kDefaultCardBase);
        else
            speakerOn(pc, 1791);
        device.runUntil(edgeMs + 30.0);
        for (size_t f = from; f < device.heard.size(); ++f)
            if (std::fabs(device.heard[f]) > 0.01f) {
                latencies.push_back(device.startMs + double(f) * device.frameMs() - edgeMs);
                break;
            }
        clock.now = TimeMs(std::ceil(edgeMs + 60.0));
        if (fm)
            fmKeyOff(pc, EmulatedPc::kDefaultCardBase);
        else
            speakerOff(pc);
        edgeMs += 60.0;
    }
    return latencies;
}

TEST(RealtimeAudio, TheFmSidetoneSoundsWithin10MsAndNoLaterThanTheSpeakers)
{
    const std::vector<double> speaker = sidetoneLatenciesMs(false);
    const std::vector<double> fm = sidetoneLatenciesMs(true);
    ASSERT_EQ(speaker.size(), 40u);
    ASSERT_EQ(fm.size(), 40u);
    auto mean = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size()); };
    for (size_t i = 0; i < fm.size(); ++i) {
        EXPECT_LE(speaker[i], 10.0) << "speaker, press " << i;
        EXPECT_LE(fm[i], 10.0) << "FM, press " << i;
    }
    EXPECT_LE(mean(fm), mean(speaker));
    EXPECT_LE(*std::max_element(fm.begin(), fm.end()), *std::max_element(speaker.begin(), speaker.end()));
}

TEST(RealtimeAudio, AFullQueueDropsAndCountsInsteadOfWaiting)
{
    RealtimeAudio core(10.0, 64);
    ManualClock clock;
    EmulatedPc pc(clock, core);
    for (int i = 0; i < 100; ++i)
        pc.out(0x61, 0x20);
    EXPECT_EQ(core.droppedWrites(), 100u - 64u);
    SimulatedDevice device(core);
    device.runUntil(1200);   // drains without trouble
    EXPECT_EQ(core.underruns(), 0u);
}

TEST(RealtimeAudio, UnderrunsAreCounted)
{
    RealtimeAudio core(10.0);
    std::vector<float> buf(kBuffer);
    core.renderCallback(buf.data(), kBuffer, 1000.0, 5.0, false);
    core.renderCallback(buf.data(), kBuffer, 1002.7, 5.0, true);
    core.renderCallback(buf.data(), kBuffer, 1050.0, 5.0, true);   // the device stalled
    EXPECT_EQ(core.underruns(), 2u);
    EXPECT_EQ(core.mapResets(), 1u);
}

TEST(RealtimeAudio, GuiThreadAndAudioThreadShareOnlyTheQueue)
{
    // One producer thread, one consumer thread, as in the program; run under
    // ThreadSanitizer this shows the hand-over is race-free.
    RealtimeAudio core(10.0);
    ManualClock clock;
    EmulatedPc pc(clock, core);
    constexpr uint64_t kWrites = 1000 * 4 + 1000 * 1;
    std::atomic<bool> produced{false};
    std::thread audio([&] {
        std::vector<float> buf(kBuffer);
        double t = 0.0;
        for (int i = 0; i < 100000; ++i) {
            if (produced.load() && core.timing().applied() == kWrites)
                break;
            core.renderCallback(buf.data(), kBuffer, t, 5.0, false);
            t += 1000.0 * kBuffer / kOutputRateHz;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        clock.now = i;
        if (i % 2 == 0)
            speakerOn(pc, 1791);
        else
            speakerOff(pc);
    }
    produced.store(true);
    audio.join();
    EXPECT_EQ(core.droppedWrites(), 0u);
    EXPECT_EQ(core.timing().applied(), kWrites);
}

TEST(SoundOutput, WithoutADeviceTheProgramGoesOnSilentlyAndSaysSoOnce)
{
    std::ostringstream notices;
    std::unique_ptr<SoundOutput> out = OpenSoundOutput(notices);
    if (out->playing())
        GTEST_SKIP() << "this machine has an audio device: " << out->deviceName();
    std::string text = notices.str();
    EXPECT_NE(text.find("No audio device found"), std::string::npos);
    EXPECT_NE(text.find(out->deviceName()), std::string::npos) << "names the device it tried";
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    ManualClock clock;
    EmulatedPc pc(clock, *out);
    speakerOn(pc, 1791);   // writes go nowhere, nothing breaks
    EXPECT_EQ(out->underruns(), 0u);
}

TEST(WavFile, RoundTripIs16BitMono48k)
{
    std::string path = (std::filesystem::temp_directory_path() / "quillbox-wav-roundtrip.wav").string();
    std::vector<float> samples = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.0f, -2.0f, 0.25f};
    ASSERT_FALSE(WriteWavFile(path, samples).has_value());
    std::optional<WavContents> back = ReadWavFile(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->sampleRateHz, 48000);
    EXPECT_EQ(back->channels, 1);
    EXPECT_EQ(back->bitsPerSample, 16);
    const std::vector<float> clipped = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1.0f, -1.0f, 0.25f};
    ASSERT_EQ(back->samples.size(), clipped.size());
    for (size_t i = 0; i < clipped.size(); ++i)
        EXPECT_NEAR(back->samples[i], clipped[i], 1.0 / 32767.0) << i;
}

TEST(WavFile, AFailedWriteLeavesNoFileBehind)
{
    auto dir = std::filesystem::temp_directory_path() / "quillbox-wav-missing-dir";
    std::filesystem::remove_all(dir);
    std::string path = (dir / "out.wav").string();
    std::optional<std::string> error = WriteWavFile(path, std::vector<float>(100, 0.1f));
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(path), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir));

    // A directory where the file should be: nothing is written, nothing left.
    auto blocked = std::filesystem::temp_directory_path() / "quillbox-wav-blocked";
    std::filesystem::remove_all(blocked);
    std::filesystem::create_directories(blocked / "out.wav" / "x");
    error = WriteWavFile((blocked / "out.wav").string(), std::vector<float>(100, 0.1f));
    EXPECT_TRUE(error.has_value());
    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(blocked)) {
        EXPECT_EQ(e.path().filename(), "out.wav") << "left behind";
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
    std::filesystem::remove_all(blocked);
}

} // namespace
