// Devices whose reported latency is one period short (JACK through PortAudio
// does that): the look-ahead follows the lead the callbacks really have, so
// with 256, 1024 and 2048-frame periods every edge of a keyed text is heard
// exactly where the offline render puts it.

#include "engine/MorseEngine.h"
#include "platform/VirtualTimerService.h"
#include "platform/audio/EmulatedPc.h"
#include "platform/audio/OfflineSoundSink.h"
#include "platform/audio/RealtimeAudio.h"

#include "platform/AudioAnalysis.h"
#include "platform/SimulatedDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace audiotest;

const ToneSettings kSpeaker{false, 666, 4, 4, 15, 1};
const std::string kText = "cq de dl1abc = 73";

void key(MorseEngine& engine)
{
    engine.fixedHost.toneHz = 666;
    engine.prepareProducer(200, kSpeaker);
    EXPECT_TRUE(engine.sequencer.KeyText(kText));
}

std::vector<Mark> offlineMarks()
{
    VirtualTimerService timers(1000);
    timers.runUntil(1200);
    OfflineSoundSink sink(1000);
    EmulatedPc pc(timers, sink);
    MorseEngine engine(timers, pc);
    key(engine);
    return findMarks(sink.renderUntil(timers.nowMs() + 300), 0.5f * SpeakerVoice::kLevel, 24);
}

class ShortReportedLatency : public ::testing::TestWithParam<int> {};

TEST_P(ShortReportedLatency, EveryEdgeAtItsOfflineFrame)
{
    const int period = GetParam();
    const double periodMs = 1000.0 * period / kOutputRateHz;
    // Two periods queued, one reported: the look-ahead the device's report
    // alone would give, as the program's opener computes it.
    const double reportedMs = periodMs;
    VirtualTimerService timers(1000);
    RealtimeAudio core(RealtimeAudio::minLatencyFor(reportedMs));
    SimulatedDevice device(core, period);
    device.reportedDelayMs = reportedMs;
    DeviceClockedSink sink(timers, core, device);
    EmulatedPc pc(timers, sink);
    MorseEngine engine(timers, pc);
    timers.runUntil(1200);
    device.runUntil(1200);
    key(engine);
    device.runUntil(double(timers.actualNowMs()) + 500);

    std::vector<Mark> heard = findMarks(device.heard, 0.5f * SpeakerVoice::kLevel, 24);
    std::vector<Mark> offline = offlineMarks();
    ASSERT_EQ(heard.size(), offline.size());
    ASSERT_FALSE(heard.empty());
    const double shift = heard[0].startFrame - offline[0].startFrame;
    for (size_t i = 0; i < heard.size(); ++i) {
        EXPECT_NEAR(heard[i].startFrame - shift, offline[i].startFrame, 1.0) << "mark " << i;
        EXPECT_NEAR(heard[i].endFrame - shift, offline[i].endFrame, 1.0) << "mark " << i;
    }
    EXPECT_EQ(core.lateWrites(), 0u);
    EXPECT_EQ(core.timing().late(), 0u);
    EXPECT_GE(core.measuredLeadMs(), reportedMs + periodMs - 0.01) << "the lead the callbacks show";
    EXPECT_GE(core.latencyMs(), core.measuredLeadMs() + RealtimeAudio::kLateTickToleranceMs);
}

INSTANTIATE_TEST_SUITE_P(Periods, ShortReportedLatency, ::testing::Values(256, 1024, 2048),
                         [](const auto& info) { return std::to_string(info.param) + "frames"; });

} // namespace
