// A long render streams: the offline sink hands out its stream block by
// block as the writes arrive, and the WAV file is written as it goes. The
// stream is the one a collected render gives, sample for sample.

#include "engine/MorseEngine.h"
#include "platform/VirtualTimerService.h"
#include "platform/audio/EmulatedPc.h"
#include "platform/audio/OfflineSoundSink.h"
#include "platform/audio/WavFile.h"
#include "platform/audio/WavStreamWriter.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Plays one fixed text on a fresh virtual clock and returns its samples, either gathered from the
// stream callback or taken from renderUntil. Two calls with the same sound thus differ in the sink
// mode alone. largestBlock is raised as a running maximum and never reset here, so the caller must
// start it at 0; without streaming it stays untouched.
std::vector<float> keyed(const ToneSettings& sound, bool streaming, size_t* largestBlock = nullptr)
{
    VirtualTimerService timers;
    OfflineSoundSink sink(timers.nowMs());
    std::vector<float> streamed;
    // The stream target is set before the EmulatedPc and the engine exist, so whatever they write
    // to the sink during set-up already takes the streaming path.
    if (streaming)
        sink.streamTo([&](const float* frames, size_t count) {
            streamed.insert(streamed.end(), frames, frames + count);
            if (largestBlock)
                *largestBlock = std::max(*largestBlock, count);
        });
    EmulatedPc pc(timers, sink);
    MorseEngine engine(timers, pc);
    engine.tone.settleCardAddress({});
    engine.tone.InitSynth();
    engine.tone.ResetAndDetect();
    engine.fixedHost.toneHz = int16_t(sound.toneHz);
    engine.prepareProducer(150, sound);
    engine.sequencer.KeyText("cq cq de dl1abc   k");
    engine.tone.ToneOff();
    // Renders 300 ms past the current virtual time, so the sound after ToneOff is part of the
    // comparison. In streaming mode this call still matters: it pushes the tail through the
    // callback, although it returns nothing.
    std::vector<float> collected = sink.renderUntil(timers.nowMs() + 300);
    if (streaming) {
        EXPECT_TRUE(collected.empty());
        EXPECT_TRUE(sink.writes().empty()) << "a streaming sink keeps no writes";
        return streamed;
    }
    return collected;
}

TEST(StreamedRender, TheStreamIsTheCollectedRenderSampleForSample)
{
    // One setting with blaster off and one with it on, so both sound paths are compared.
    for (const ToneSettings& sound : {ToneSettings{false, 666, 4, 4, 15, 1}, ToneSettings{true, 800, 2, 6, 12, 3}}) {
        size_t largest = 0;
        std::vector<float> streamed = keyed(sound, true, &largest);
        std::vector<float> collected = keyed(sound, false);
        // The lengths are compared first and separately, because a missing tail would otherwise
        // show up as a bare "not equal". The samples are compared inside EXPECT_TRUE so that a
        // failure doesn't print vectors.
        ASSERT_EQ(streamed.size(), collected.size()) << "fm " << sound.blaster;
        EXPECT_TRUE(streamed == collected) << "fm " << sound.blaster;
        // Together with the next check this proves real streaming: a sink that saved everything up
        // and delivered it in one call would exceed the block limit.
        EXPECT_LE(largest, size_t(OfflineSoundSink::kStreamBlock));
        EXPECT_GT(streamed.size(), 20 * size_t(OfflineSoundSink::kStreamBlock)) << "many blocks";
    }
}

struct TempDir : ScratchDir {
    TempDir() : ScratchDir("quillbox-wavstream") {}
};

// Takes a render through open, write and finish with a probe on the steps, then compares the
// result with the file WriteWavFile makes from the same samples.
TEST(WavStreamWriter, WritesWhatTheWholeFileWriterWritesUnderAUniqueTemporaryName)
{
    TempDir dir;
    const std::string target = (dir.path / "out.wav").string();
    // A file of the user's that happens to carry the old fixed temporary name.
    { std::ofstream(target + ".part") << "mine"; }
    std::vector<float> samples;
    // The values run from -100/90 to 99/90, about -1.11 to 1.1, so samples beyond full scale are
    // included and both writers must treat them alike.
    for (int i = 0; i < 100000; ++i)
        samples.push_back(float(i % 200 - 100) / 90.0f);

    std::vector<RenderFileStep> steps;
    std::vector<std::vector<std::string>> seen;
    {
        WavStreamWriter writer(target);
        // The probe runs inside the writer at the moment of the step, so seen[i] is the directory
        // as it stood at steps[i].
        writer.setProbe([&](RenderFileStep s) {
            steps.push_back(s);
            seen.push_back(dir.names());
        });
        // open, write and finish return an optional error text, so false means success.
        ASSERT_FALSE(writer.open());
        EXPECT_EQ(fs::path(writer.temporaryPath()).parent_path(), dir.path) << "beside the target";
        // rfind with start position 0 can match only at the beginning, which makes this a prefix
        // test; the rest of the name varies.
        EXPECT_EQ(fs::path(writer.temporaryPath()).filename().string().rfind(".out.wav.render-", 0), 0u);
        // 100000 samples give 24 full blocks of 4096 and a last one of 1696, so a short final
        // block is covered too.
        for (size_t at = 0; at < samples.size(); at += 4096)
            ASSERT_FALSE(writer.write(samples.data() + at, std::min<size_t>(4096, samples.size() - at)));
        ASSERT_FALSE(writer.finish());
    }
    EXPECT_EQ(steps, (std::vector<RenderFileStep>{RenderFileStep::TemporaryCreated, RenderFileStep::FirstBlockWritten,
                                                  RenderFileStep::AllWritten, RenderFileStep::Synced,
                                                  RenderFileStep::Renamed}));
    ASSERT_EQ(seen.size(), 5u);
    // At this first step out.wav itself must not exist yet; the target name appears with the
    // rename.
    EXPECT_EQ(seen[0].size(), 2u) << "the user's file and the temporary";
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"out.wav", "out.wav.part"}));

    const std::string whole = (dir.path / "whole.wav").string();
    ASSERT_FALSE(WriteWavFile(whole, samples));
    std::ifstream a(target, std::ios::binary), b(whole, std::ios::binary);
    std::string bytesA((std::istreambuf_iterator<char>(a)), {}), bytesB((std::istreambuf_iterator<char>(b)), {});
    EXPECT_TRUE(bytesA == bytesB) << "byte for byte";
    std::ifstream mine(target + ".part");
    std::string content;
    mine >> content;
    EXPECT_EQ(content, "mine") << "the user's file is never touched";
}

TEST(WavStreamWriter, TheFourGigabyteLimitIsRefusedAndNothingIsLeft)
{
    // fits counts frames, and a frame takes two bytes, hence the division: half the byte limit
    // still fits, one frame more doesn't.
    EXPECT_TRUE(WavStreamWriter::fits(WavStreamWriter::kMaxDataBytes / 2));
    EXPECT_FALSE(WavStreamWriter::fits(WavStreamWriter::kMaxDataBytes / 2 + 1));
    EXPECT_EQ(WavStreamWriter::kMaxDataBytes, 4294967258u);

    TempDir dir;
    const std::string target = (dir.path / "long.wav").string();
    // The blocks of 4096 add up to 4096, 8192 and 12288 frames, so the third write is the first to
    // pass 10000.
    WavStreamWriter writer(target, 20000);   // a limit of 10 000 frames, for the test
    ASSERT_FALSE(writer.open());
    std::vector<float> block(4096, 0.25f);
    EXPECT_FALSE(writer.write(block.data(), block.size()));
    EXPECT_FALSE(writer.write(block.data(), block.size()));
    std::optional<std::string> error = writer.write(block.data(), block.size());
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("4 GB"), std::string::npos) << *error;
    // The writer is still alive here, so the refused write itself must have removed the temporary,
    // not the destructor.
    EXPECT_TRUE(dir.names().empty()) << "no file is left";
}

TEST(WavStreamWriter, AnAbandonedOrUnwritableRenderLeavesNothing)
{
    TempDir dir;
    {
        // The inner scope ends the writer's life without finish, which leaves the clean-up of the
        // temporary to the destructor.
        WavStreamWriter writer((dir.path / "a.wav").string());
        ASSERT_FALSE(writer.open());
        std::vector<float> block(100, 0.1f);
        ASSERT_FALSE(writer.write(block.data(), block.size()));
    }   // never finished
    EXPECT_TRUE(dir.names().empty());
    // The parent directories don't exist, so open has to fail, name the target in its error and
    // create nothing on the way.
    WavStreamWriter nowhere((dir.path / "no" / "such" / "dir.wav").string());
    std::optional<std::string> error = nowhere.open();
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("dir.wav"), std::string::npos);
    EXPECT_TRUE(dir.names().empty());
}

} // namespace
