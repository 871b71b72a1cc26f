// The band a practice run is heard through: switched on from Start to the
// run's end with the run's seed; with every condition off the run sounds as
// it always did, byte for byte; a recorded run is heard again through the
// same band.

#include "practice/RunBand.h"

#include "platform/AudioAnalysis.h"
#include "platform/VirtualTimerService.h"
#include "platform/audio/EmulatedPc.h"
#include "platform/audio/OfflineSoundSink.h"
#include "practice/HeadlessPractice.h"
#include "practice/RunRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Heard {
    std::vector<float> sound;
    std::string log;
    std::optional<RunRecording> recording;
};

// A short practice run as quillbox-cli renders it, heard from time 0, with
// the recorder of the window in front of the sink.
Heard practise(const BandConditions& band, uint64_t seed, bool fm, PracticeMode mode = PracticeMode::CharacterGroups)
{
    VirtualTimerService timers;
    OfflineSoundSink heard(timers.nowMs());
    RunRecorder recorder(heard);
    EmulatedPc pc(timers, recorder, EmulatedPc::kDefaultCardBase);
    HeadlessPractice practice(timers, pc);
    practice.speedBpm = 120;
    practice.durationSec = 4;
    practice.sound.blaster = fm;
    practice.band = band;
    practice.engine.tone.settleCardAddress({});
    practice.engine.tone.InitSynth();
    practice.engine.tone.ComputeFmFrequency(practice.sound.toneHz);
    practice.engine.tone.ResetAndDetect();
    recorder.begin(timers.nowMs());
    practice.run(mode, seed);
    recorder.end(timers.nowMs());
    Heard h;
    h.sound = heard.renderUntil(timers.nowMs() + kRecordingTailMs);
    h.log = practice.log.textForCheckPage();
    h.recording = recorder.lastRun();
    return h;
}

TEST(RunBand, ConditionsOffLeaveEveryRunBitIdentical)
{
    BandConditions offWithLevels = bandPreset(BandPreset::Contest);
    offWithLevels.noise = offWithLevels.fading = offWithLevels.qrm = offWithLevels.qrn = false;
    for (bool fm : {false, true}) {
        for (PracticeMode mode : {PracticeMode::CharacterGroups, PracticeMode::PseudoCallsigns}) {
            SCOPED_TRACE(testing::Message() << (fm ? "FM " : "speaker ") << PracticeModeName(mode));
            const Heard clean = practise(BandConditions(), 11, fm, mode);
            ASSERT_GT(clean.sound.size(), 48000u);
            const Heard off = practise(offWithLevels, 11, fm, mode);
            EXPECT_EQ(off.sound, clean.sound);
            EXPECT_EQ(practise(bandPreset(BandPreset::Clean), 11, fm, mode).sound, clean.sound);
            // ... and the recording of a run whose switches are all off holds
            // no write of a band.
            for (const ChipWrite& w : off.recording->writes)
                EXPECT_TRUE(w.port != ChipPort::RenderBand && w.port != ChipPort::RenderBandSetup);
        }
    }
}

TEST(RunBand, TheSeedGivesTheBandAndLeavesTheTextAlone)
{
    const BandConditions contest = bandPreset(BandPreset::Contest);
    const Heard a = practise(contest, 7, false);
    const Heard b = practise(contest, 7, false);
    const Heard other = practise(contest, 8, false);
    const Heard clean = practise(BandConditions(), 7, false);
    EXPECT_EQ(a.sound, b.sound);
    ASSERT_EQ(a.sound.size(), clean.sound.size());
    EXPECT_NE(a.sound, clean.sound);
    EXPECT_NE(a.sound, other.sound);
    // The band changes what is heard, never what is sent.
    EXPECT_EQ(a.log, clean.log);
    EXPECT_NE(a.log, other.log);
    // From Start on, before the first tone: the gaps are heard in noise.
    double before = 0.0;
    for (size_t i = 0; i < 48 * 40; ++i)
        before = std::max(before, double(std::fabs(a.sound[i])));
    EXPECT_GT(before, 0.01);
}

// Saving the last run renders its recording again: through the same band,
// sample for sample, whether the band came on within the recording or
// before it began.
TEST(RunBand, ARecordedRunIsHeardThroughTheSameBand)
{
    const Heard run = practise(bandPreset(BandPreset::BusyBand), 3, true);
    std::vector<float> again = RenderRecording(*run.recording);
    ASSERT_EQ(again.size(), run.sound.size());
    EXPECT_EQ(again, run.sound);

    VirtualTimerService timers;
    OfflineSoundSink heard(timers.nowMs());
    RunRecorder recorder(heard);
    EmulatedPc pc(timers, recorder, EmulatedPc::kDefaultCardBase);
    BandSetup setup;
    setup.conditions = bandPreset(BandPreset::QuietBand);
    pc.startBand(setup);
    recorder.begin(timers.nowMs());
    pc.out(0x43, 0xB6);
    pc.out(0x42, 0x00);
    pc.out(0x42, 0x07);
    pc.out(0x61, 0x03);
    timers.runUntil(200);
    pc.out(0x61, 0x00);
    pc.stopBand();
    recorder.end(timers.nowMs());
    const std::vector<float> live = heard.renderUntil(200 + kRecordingTailMs);
    EXPECT_EQ(RenderRecording(*recorder.lastRun()), live);
}

// The level the noise and the other stations are set against is the
// wanted tone's as it sounds: the speaker's fundamental, or the FM voice's
// at its volume.
TEST(RunBand, TheWantedLevelIsTheTonesAsItSounds)
{
    struct Row {
        bool fm;
        int volume;
    };
    for (const Row row : {Row{false, 15}, Row{true, 15}, Row{true, 9}, Row{true, 3}}) {
        SCOPED_TRACE(testing::Message() << (row.fm ? "FM at volume " : "speaker ") << row.volume);
        audiotest::ManualClock clock;
        OfflineSoundSink sink(0);
        EmulatedPc pc(clock, sink, EmulatedPc::kDefaultCardBase);
        const int16_t toneHz = 666;
        ToneOutput tone(pc, toneHz);
        tone.settleCardAddress({});
        tone.InitSynth();
        tone.ComputeFmFrequency(toneHz);
        tone.ResetAndDetect();
        tone.PrepareToneOutput(ToneSettings{row.fm, toneHz, 0, 0, row.volume, 1});
        tone.ToneOn();
        clock.now = 1500;
        tone.ToneOff();
        const std::vector<float> x = sink.renderUntil(1500);
        const double hz = audiotest::zeroCrossingHz(x, 24000, 72000);
        const double fundamentalRms = audiotest::magnitudeAt(x, 24000, 48000, hz) / std::sqrt(2.0);
        EXPECT_NEAR(audiotest::dB(WantedToneRms(tone)), audiotest::dB(fundamentalRms), 1.0);
    }
}

} // namespace
