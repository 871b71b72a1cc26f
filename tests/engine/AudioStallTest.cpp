// The window thread stalls while a text is keyed: dialogs opening, heavy
// repaints, a busy machine. Keyed by the real sequencer through the real-time
// core against a simulated device, the stall may only stretch the element in
// progress; every other mark and gap is heard with its exact duration.

#include "engine/MorseEngine.h"
#include "platform/RealTimerService.h"
#include "platform/VirtualTimerService.h"
#include "platform/audio/EmulatedPc.h"
#include "platform/audio/RealtimeAudio.h"

#include "platform/AudioAnalysis.h"
#include "platform/SimulatedDevice.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <ctime>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace audiotest;

const ToneSettings kSpeaker{false, 666, 4, 4, 15, 1};
constexpr double kTolFrames = 2.0;   // edge detection on the band-limited square wave

struct Stall {
    TimeMs atMs;
    TimeMs durationMs;
};

// What was heard: alternating mark and gap durations in frames, and where each
// element begins on the clock of the time stamps.
struct Heard {
    std::vector<double> durations;
    std::vector<double> startMs;
    double lookaheadInUseMs = 0.0;
    double latencyMs = 0.0;
    uint64_t lateWrites = 0;
};

Heard elementsOf(const std::vector<float>& audio, TimeMs firstOnStampMs)
{
    Heard h;
    std::vector<Mark> marks = findMarks(audio, 0.5f * SpeakerVoice::kLevel, 24);
    if (marks.empty())
        return h;
    const double offsetFrames = marks[0].startFrame - double(firstOnStampMs * kFramesPerMs);
    for (size_t i = 0; i < marks.size(); ++i) {
        if (i > 0) {
            h.durations.push_back(marks[i].startFrame - marks[i - 1].endFrame);
            h.startMs.push_back((marks[i - 1].endFrame - offsetFrames) / kFramesPerMs);
        }
        h.durations.push_back(marks[i].endFrame - marks[i].startFrame);
        h.startMs.push_back((marks[i].startFrame - offsetFrames) / kFramesPerMs);
    }
    return h;
}

// Keys `text` at `bpm` in virtual time through the real-time core; the GUI
// thread is blocked for each stall. After the text a silence of two seconds
// and one more "e", so that the look-ahead can be seen back at its base.
Heard keyWithStalls(const std::string& text, int16_t bpm, const std::vector<Stall>& stalls)
{
    VirtualTimerService timers(1000);
    timers.setMaxLagMs(TimeMs(RealtimeAudio::kLateTickToleranceMs));
    RealtimeAudio core(10.0);
    SimulatedDevice device(core);
    DeviceClockedSink sink(timers, core, device);
    EmulatedPc pc(timers, sink);
    MorseEngine engine(timers, pc);
    engine.fixedHost.toneHz = 666;
    timers.runUntil(1200);   // the stream runs long before anything is keyed
    device.runUntil(1200);
    for (const Stall& s : stalls)
        timers.callAt(s.atMs, [&timers, s] { timers.spend(s.durationMs); });
    engine.prepareProducer(bpm, kSpeaker);
    EXPECT_TRUE(engine.sequencer.KeyText(text));
    timers.runUntil(timers.nowMs() + 2000);
    engine.prepareProducer(bpm, kSpeaker);
    EXPECT_TRUE(engine.sequencer.KeyText("e"));
    device.runUntil(double(timers.actualNowMs()) + 500);

    TimeMs firstOn = 0;
    for (const ChipWrite& w : sink.writes)
        if (w.port == ChipPort::SpeakerGate && (w.value & 3) == 3) {
            firstOn = w.stampMs;
            break;
        }
    Heard h = elementsOf(device.heard, firstOn);
    h.lookaheadInUseMs = core.lookaheadInUseMs();
    h.latencyMs = core.latencyMs();
    h.lateWrites = core.lateWrites();
    return h;
}

struct StallCase {
    int16_t bpm;
    TimeMs stallMs;
};

class StallTable : public ::testing::TestWithParam<StallCase> {};

TEST_P(StallTable, OnlyTheElementInProgressStretchesAndByAtMostTheStall)
{
    const StallCase c = GetParam();
    const std::string text = c.bpm >= 300 ? "cq cq de dl1abc dl1abc pse k test 73 vvv" : "cq de dl1abc k";
    const Heard reference = keyWithStalls(text, c.bpm, {});
    ASSERT_FALSE(reference.durations.empty());
    const double textMs = reference.startMs.back() - reference.startMs.front();

    // Three stalls at seeded random points, one in each third of the text.
    std::mt19937 rng(uint32_t(c.bpm * 7919 + c.stallMs));
    std::vector<Stall> stalls;
    TimeMs shift = 0;
    for (int third = 0; third < 3; ++third) {
        std::uniform_real_distribution<double> at(textMs * third / 3.0 + 50.0, textMs * (third + 1) / 3.0 - 50.0);
        stalls.push_back({TimeMs(reference.startMs.front() + at(rng)) + shift, c.stallMs});
        shift += c.stallMs;   // later points move with the stalls before them
    }
    const Heard heard = keyWithStalls(text, c.bpm, stalls);

    ASSERT_EQ(heard.durations.size(), reference.durations.size()) << "an element was merged or dropped";
    int stretched = 0;
    for (size_t i = 0; i < heard.durations.size(); ++i) {
        double excess = heard.durations[i] - reference.durations[i];
        EXPECT_GE(excess, -kTolFrames) << "element " << i << " shortened";
        if (excess <= kTolFrames)
            continue;
        // Stretched: a stall began while it was in progress, and it grew by at
        // most the stalls that began in it.
        ++stretched;
        const double endMs = heard.startMs[i] + heard.durations[i] / kFramesPerMs;
        double stalledFrames = 0.0;
        for (const Stall& st : stalls)
            if (double(st.atMs) >= heard.startMs[i] - 1.0 && double(st.atMs) <= endMs)
                stalledFrames += double(st.durationMs * kFramesPerMs);
        EXPECT_GT(stalledFrames, 0.0) << "element " << i << " is " << excess / kFramesPerMs
                                      << " ms longer without a stall in it";
        EXPECT_LE(excess, stalledFrames + kTolFrames) << "element " << i << " grew by more than its stall";
    }
    EXPECT_LE(stretched, int(stalls.size()));
    // A stall longer than any element always catches one in progress.
    if (c.stallMs >= 500) {
        EXPECT_GE(stretched, 1);
    }
    EXPECT_EQ(heard.lateWrites, 0u);
    EXPECT_EQ(heard.lookaheadInUseMs, heard.latencyMs) << "the look-ahead is back at its base";
    EXPECT_EQ(heard.latencyMs, reference.latencyMs);
}

INSTANTIATE_TEST_SUITE_P(Stalls, StallTable,
                         ::testing::Values(StallCase{100, 20}, StallCase{100, 40}, StallCase{100, 100},
                                           StallCase{100, 500}, StallCase{100, 2000}, StallCase{600, 20},
                                           StallCase{600, 40}, StallCase{600, 100}, StallCase{600, 500},
                                           StallCase{600, 2000}),
                         [](const auto& info) {
                             return std::to_string(info.param.bpm) + "BpM_" + std::to_string(info.param.stallMs)
                                    + "ms";
                         });

// The same with real threads: the real timer service, the GUI thread really
// blocked inside a handler, and a device thread that asks for its buffers on
// the monotonic clock. Scheduling on a loaded machine may stretch an element
// now and then; nothing may ever be shortened, merged or dropped.
TEST(StallRealThreads, AStalledWindowThreadShortensNothing)
{
    static int argc = 1;
    static char name[] = "stall-test";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);

    RealTimerService timers;
    timers.setMaxLagMs(TimeMs(RealtimeAudio::kLateTickToleranceMs));
    RealtimeAudio core(10.0);
    EmulatedPc pc(timers, core);
    MorseEngine engine(timers, pc);
    engine.fixedHost.toneHz = 666;

    constexpr int kPeriod = 128;
    std::vector<float> heard;
    heard.reserve(size_t(kOutputRateHz) * 10);
    std::atomic<bool> stop{false};
    std::thread device([&] {
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        std::vector<float> buf(kPeriod);
        int64_t played = 0;
        const double startMs = double(RealTimerService::monotonicMs());
        while (!stop.load()) {
            double nowMs = startMs + double(played) * 1000.0 / kOutputRateHz;
            core.renderCallback(buf.data(), kPeriod, nowMs, 6.0, false);
            heard.insert(heard.end(), buf.begin(), buf.end());
            played += kPeriod;
            next.tv_nsec += long(kPeriod) * 1'000'000'000L / kOutputRateHz;
            if (next.tv_nsec >= 1'000'000'000L) {
                next.tv_nsec -= 1'000'000'000L;
                ++next.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        }
    });

    // The stalls under test: the window thread blocked 40 and 100 ms.
    const TimeMs t0 = timers.nowMs();
    for (auto [atMs, forMs] : {std::pair<TimeMs, TimeMs>{250, 40}, {700, 100}})
        timers.callAt(t0 + atMs, [forMs] {
            timespec until{};
            clock_gettime(CLOCK_MONOTONIC, &until);
            until.tv_sec += forMs / 1000;
            until.tv_nsec += (forMs % 1000) * 1'000'000L;
            if (until.tv_nsec >= 1'000'000'000L) {
                until.tv_nsec -= 1'000'000'000L;
                ++until.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
        });
    engine.prepareProducer(600, kSpeaker);
    ASSERT_TRUE(engine.sequencer.KeyText("paris paris paris"));
    const TimeMs end = timers.nowMs() + 200;
    timers.callAt(end, [] {});
    while (timers.nowMs() < end)
        timers.processMessages();
    stop.store(true);
    device.join();

    // At 600 BpM a unit lasts 10 ms: dots and element gaps 480 frames,
    // dashes and character gaps 1440, word gaps 3360.
    std::vector<Mark> marks = findMarks(heard, 0.5f * SpeakerVoice::kLevel, 24);
    const std::string patterns = ".--. .- .-. .. ...";   // p a r i s
    size_t perWord = 0;
    for (char ch : patterns)
        if (ch != ' ')
            ++perWord;
    ASSERT_EQ(marks.size(), 3 * perWord) << "an element was merged or dropped";
    size_t m = 0;
    for (int word = 0; word < 3; ++word)
        for (char ch : patterns) {
            if (ch == ' ')
                continue;
            double expected = (ch == '.' ? 10.0 : 30.0) * kFramesPerMs;
            double got = marks[m].endFrame - marks[m].startFrame;
            EXPECT_GE(got, expected - kTolFrames) << "mark " << m << " shortened";
            EXPECT_LE(got, expected + 100.0 * kFramesPerMs + 30.0 * kFramesPerMs) << "mark " << m;
            if (m > 0) {
                double gap = marks[m].startFrame - marks[m - 1].endFrame;
                EXPECT_GE(gap, 10.0 * kFramesPerMs - kTolFrames) << "gap before mark " << m << " shortened";
            }
            ++m;
        }
    // Writes that came late (a loaded machine preempts these threads too) are
    // allowed: what counts is that no element above was shortened or lost.
    ::testing::Test::RecordProperty("lateWrites", std::to_string(core.lateWrites()));
    EXPECT_GE(timers.lateTickRule().rebases(), 1u) << "the 100 ms stall was re-based";
}

} // namespace
