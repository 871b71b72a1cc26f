// The last run as sound: the recorder in front of the program's sink keeps a
// run's writes; the saved WAV is, sample for sample, their offline render,
// and it decodes to the run's text.

#include "practice/RunRecorder.h"

#include "engine/MorseEngine.h"
#include "platform/VirtualTimerService.h"
#include "platform/audio/EmulatedPc.h"
#include "platform/audio/OfflineSoundSink.h"
#include "platform/audio/WavFile.h"
#include "practice/CheckLogBuffer.h"

#include "platform/AudioAnalysis.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>

namespace {

constexpr int16_t kBpm = 100;   // a unit of 60 ms

// The program as it plays: the recorder between the emulated PC and the sink
// that is heard (rendered offline here, from time 0).
struct Rig {
    VirtualTimerService timers;
    OfflineSoundSink heard{timers.nowMs()};
    RunRecorder recorder{heard};
    EmulatedPc pc{timers, recorder, EmulatedPc::kDefaultCardBase};
    MorseEngine engine{timers, pc};
    ToneSettings sound;

    // `softEdgesMs`: the renderer's soft edges, chosen before anything is keyed.
    Rig(bool fm, int softEdgesMs)
    {
        if (softEdgesMs > 0)
            pc.selectSoftEdges(uint8_t(softEdgesMs));
        sound.blaster = fm;
        sound.attack = fm ? 4 : 0;
        sound.release = fm ? 4 : 0;
        engine.tone.settleCardAddress({});
        engine.tone.InitSynth();
        engine.tone.ComputeFmFrequency(sound.toneHz);
        engine.tone.ResetAndDetect();
    }

    void key(const std::string& text, bool startSignal)
    {
        engine.prepareProducer(kBpm, sound);
        engine.sequencer.KeyText(text, startSignal,
                                 startSignal ? SendSequencer::kRunStartIntervalMs : SendSequencer::kListenStartIntervalMs);
        engine.tone.ToneOff();
    }
};

// A plain decoder for the test: marks and gaps measured in units.
std::string decode(const std::vector<float>& samples, const MorseTables& tables)
{
    const double unitFrames = 6000.0 / kBpm * 48.0;
    const auto marks = audiotest::findMarks(samples, 0.01f, 96);
    std::string text, pattern;
    auto flush = [&] {
        if (!pattern.empty())
            text += char(tables.findCode(pattern));
        pattern.clear();
    };
    for (size_t i = 0; i < marks.size(); ++i) {
        if (i > 0) {
            const double gap = (marks[i].startFrame - marks[i - 1].endFrame) / unitFrames;
            if (gap > 2.0)
                flush();
            if (gap > 5.0)
                text += ' ';
        }
        pattern += (marks[i].endFrame - marks[i].startFrame) / unitFrames < 2.0 ? '.' : '-';
    }
    flush();
    return text;
}

// The check log's text for a keyed text, as a run records it.
std::string checkLogText(const std::string& keyed)
{
    CheckLogBuffer log;
    for (char c : keyed)
        log.recordKeyed(uint8_t(c));
    return log.text();
}

struct RecordedSound {
    bool fm;
    int softEdgesMs;
};

class RunRecorderTest : public ::testing::TestWithParam<RecordedSound> {};

TEST_P(RunRecorderTest, TheSavedRunIsTheRenderOfItsWritesAndDecodesToItsText)
{
    const bool fm = GetParam().fm;
    Rig rig(fm, GetParam().softEdgesMs);
    rig.key("ee", false);   // heard before the run: chips already set up and used
    rig.timers.runUntil(rig.timers.nowMs() + 500);

    rig.recorder.begin(rig.timers.nowMs());
    const std::string run = "paris 73 +";
    rig.key(run, true);
    rig.recorder.end(rig.timers.nowMs());
    rig.key("tt", false);   // after the run: not in the recording
    ASSERT_TRUE(rig.recorder.lastRun());
    const RunRecording& rec = *rig.recorder.lastRun();
    ASSERT_FALSE(rec.writes.empty());
    for (const ChipWrite& w : rec.writes)
        ASSERT_GE(w.stampMs, rec.startMs);

    QTemporaryDir dir;
    const std::string path = dir.filePath("run.wav").toStdString();
    ASSERT_FALSE(SaveRecordingAsSound(rec, path));
    const auto wav = ReadWavFile(path);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->sampleRateHz, 48000);
    EXPECT_EQ(wav->channels, 1);

    // Sample for sample the render of the recorded writes (as 16-bit PCM).
    const std::vector<float> render = RenderRecording(rec);
    ASSERT_EQ(wav->samples.size(), render.size());
    size_t differing = 0;
    for (size_t i = 0; i < render.size(); ++i) {
        const float pcm = float(int16_t(std::lrint(std::clamp(render[i], -1.0f, 1.0f) * 32767.0f))) / 32767.0f;
        differing += wav->samples[i] != pcm;
    }
    EXPECT_EQ(differing, 0u);
    // It ends with the run and its tail, long before what came after.
    EXPECT_EQ(int64_t(render.size()), (rec.endMs - rec.startMs + kRecordingTailMs) * 48);

    // It decodes to the run's check-log text: KA, then the text.
    std::string decoded = decode(wav->samples, rig.engine.tables);
    for (char& c : decoded)
        c = char(std::tolower(uint8_t(c)));
    EXPECT_EQ(decoded, "> " + run);
    EXPECT_EQ(checkLogText(decoded.substr(2)), "paris 73 [AR]");

    // As it was heard: the frames of the stream that was played, from the
    // run's start to its end (after it, "tt" was heard). The speaker is
    // exact; the FM chip's free-running oscillators and envelope counters
    // stand elsewhere than in a fresh chip, so there the marks must agree.
    OfflineSoundSink again(0);
    for (const ChipWrite& w : rig.heard.writes())
        again.submit(w);
    const std::vector<float> all = again.renderUntil(rec.endMs);
    const std::vector<float> heard(all.begin() + rec.startMs * 48, all.end());
    const std::vector<float> ran(render.begin(), render.begin() + std::ptrdiff_t(heard.size()));
    if (!fm) {
        double worst = 0.0;
        for (size_t i = 0; i < heard.size(); ++i)
            worst = std::max(worst, double(std::fabs(heard[i] - ran[i])));
        EXPECT_LT(worst, 1e-6) << "largest difference to what was heard";
    } else {
        const auto heardMarks = audiotest::findMarks(heard, 0.01f, 96);
        const auto ranMarks = audiotest::findMarks(ran, 0.01f, 96);
        ASSERT_EQ(heardMarks.size(), ranMarks.size());
        for (size_t i = 0; i < heardMarks.size(); ++i) {
            EXPECT_NEAR(heardMarks[i].startFrame, ranMarks[i].startFrame, 48.0) << "mark " << i;
            EXPECT_NEAR(heardMarks[i].endFrame, ranMarks[i].endFrame, 48.0) << "mark " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SpeakerAndFm, RunRecorderTest,
                         ::testing::Values(RecordedSound{false, 0}, RecordedSound{true, 0}, RecordedSound{false, 5}),
                         [](const auto& info) {
                             return info.param.fm ? "Fm" : info.param.softEdgesMs ? "SpeakerSoftEdges" : "Speaker";
                         });

TEST(RunRecorder, WritesPassThroughAndOnlyARunIsKept)
{
    OfflineSoundSink sink;
    RunRecorder recorder(sink);
    recorder.submit({10, ChipPort::PitControl, 0xB6});
    recorder.submit({10, ChipPort::PitCounter2, 0x34});
    recorder.submit({10, ChipPort::PitCounter2, 0x12});
    recorder.submit({11, ChipPort::OplAddress, 0x20});
    recorder.submit({11, ChipPort::OplData, 0x01});
    recorder.submit({12, ChipPort::SpeakerGate, 0x03});
    EXPECT_EQ(sink.writes().size(), 6u);
    EXPECT_FALSE(recorder.lastRun());

    recorder.begin(100);
    recorder.submit({120, ChipPort::SpeakerGate, 0x00});
    recorder.end(150);
    recorder.submit({160, ChipPort::SpeakerGate, 0x03});
    EXPECT_EQ(sink.writes().size(), 8u);

    const RunRecording& rec = *recorder.lastRun();
    EXPECT_EQ(rec.startMs, 100);
    EXPECT_EQ(rec.endMs, 150);
    // The state at the start, then the run's own write.
    std::vector<std::pair<ChipPort, uint8_t>> got;
    for (const ChipWrite& w : rec.writes)
        got.emplace_back(w.port, w.value);
    const std::vector<std::pair<ChipPort, uint8_t>> expected = {
        {ChipPort::PitControl, 0xB6}, {ChipPort::PitCounter2, 0x34}, {ChipPort::PitCounter2, 0x12},
        {ChipPort::SpeakerGate, 0x03}, {ChipPort::OplAddress, 0x20}, {ChipPort::OplData, 0x01},
        {ChipPort::OplAddress, 0x20}, {ChipPort::SpeakerGate, 0x00}};
    EXPECT_EQ(got, expected);
    for (size_t i = 0; i + 1 < rec.writes.size(); ++i)
        EXPECT_EQ(rec.writes[i].stampMs, 100);
}

} // namespace
