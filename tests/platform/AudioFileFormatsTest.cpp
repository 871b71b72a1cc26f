// A render's sound in the formats a learner carries: MP3 through LAME, Ogg
// Vorbis, Opus and FLAC through libsndfile, beside the WAV. Each file is
// written block by block under a temporary name, opens with libsndfile with
// the render's channels, length and title, at the render's rate (the MP3 at
// the lower rate that carries the tone), and decodes to the WAV's marks.

#include "AudioAnalysis.h"

#include "platform/audio/AudioStreamWriter.h"
#include "platform/audio/Mp3StreamWriter.h"
#include "platform/audio/OfflineSoundSink.h"
#include "platform/audio/SndfileStreamWriter.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct TempDir : ScratchDir {
    TempDir() : ScratchDir("quillbox-formats") {}
};

// A keyed tone (666 Hz unless told): dits and dahs of 60 and 180 ms with
// 60 ms gaps and 5 ms edges, as the program keys "cq" at 20 WpM, twice, and a
// tail of silence. The second word peaks beyond full scale and is clipped.
std::vector<float> keyedTone(double toneHz = 666.0)
{
    const int unit = kOutputRateHz * 60 / 1000;
    const int edge = kOutputRateHz * 5 / 1000;
    std::vector<float> x;
    for (int word = 0; word < 2; ++word) {
        for (int units : {3, 1, 3, 1, 0, 3, 3, 1, 3}) {
            if (units == 0) {   // the character space
                x.insert(x.end(), size_t(2 * unit), 0.0f);
                continue;
            }
            const int length = units * unit;
            for (int i = 0; i < length; ++i) {
                const int fromEdge = std::min(i, length - 1 - i);
                const double gain = fromEdge >= edge ? 1.0 : 0.5 - 0.5 * std::cos(M_PI * fromEdge / edge);
                x.push_back(float((word == 0 ? 0.7 : 1.1) * gain * std::sin(2.0 * M_PI * toneHz * i / kOutputRateHz)));
            }
            x.insert(x.end(), size_t(unit), 0.0f);
        }
        x.insert(x.end(), size_t(7 * unit), 0.0f);
    }
    x.insert(x.end(), size_t(kOutputRateHz / 4), 0.0f);
    return x;
}

// Writes `x` through the writer for `target` block by block, as a render
// streams. Before finish() only the temporary is there, named as the
// stale-temporary cleanup expects; after it only the target. The sound
// reaches up to `highestHz`.
void writeInBlocks(const TempDir& dir, const std::string& name, const std::vector<float>& x, const std::string& title,
                   int highestHz = 0)
{
    const std::string target = (dir.path / name).string();
    const std::optional<AudioFileFormat> format = audioFileFormatFor(target);
    ASSERT_TRUE(format);
    std::unique_ptr<AudioStreamWriter> writer = makeAudioStreamWriter(target, *format, title);
    writer->setHighestFrequencyHz(highestHz);
    ASSERT_EQ(writer->open(), std::nullopt);
    for (size_t at = 0; at < x.size(); at += size_t(OfflineSoundSink::kStreamBlock)) {
        const size_t count = std::min(x.size() - at, size_t(OfflineSoundSink::kStreamBlock));
        ASSERT_EQ(writer->write(x.data() + at, count), std::nullopt);
    }
    const std::string temporary = fs::path(writer->temporaryPath()).filename().string();
    EXPECT_EQ(temporary.rfind("." + name + ".render-", 0), 0u) << temporary;
    EXPECT_EQ(dir.names(), std::vector<std::string>{temporary}) << "nothing under the target's name yet";
    ASSERT_EQ(writer->finish(), std::nullopt);
    EXPECT_EQ(dir.names(), std::vector<std::string>{name});
}

struct Decoded {
    SF_INFO info {};
    std::string title;
    std::vector<float> samples;
    std::vector<int16_t> pcm;
};

Decoded decode(const fs::path& file)
{
    Decoded d;
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &d.info);
    EXPECT_NE(f, nullptr) << file << ": " << sf_strerror(nullptr);
    if (!f)
        return d;
    if (const char* title = sf_get_string(f, SF_STR_TITLE))
        d.title = title;
    std::vector<float> block(4096);
    for (sf_count_t got; (got = sf_read_float(f, block.data(), sf_count_t(block.size()))) > 0;)
        d.samples.insert(d.samples.end(), block.begin(), block.begin() + got);
    sf_seek(f, 0, SEEK_SET);
    d.pcm.resize(d.samples.size());
    d.pcm.resize(size_t(sf_read_short(f, d.pcm.data(), sf_count_t(d.pcm.size()))));
    sf_close(f);
    return d;
}

TEST(AudioFileFormats, EachFormatOpensWithItsLengthAndTitleAndDecodesToTheWavsMarks)
{
    // At the usual tone and at the highest the program plays: an encoder
    // setting that cuts the treble must not lose it.
    for (double toneHz : {666.0, 6600.0}) {
        SCOPED_TRACE(toneHz);
        TempDir dir;
        const std::vector<float> x = keyedTone(toneHz);
        const std::string title = "Quillbox: groups, lesson 5, 200 BpM";
        writeInBlocks(dir, "run.wav", x, title, int(toneHz));
        const Decoded wav = decode(dir.path / "run.wav");
        ASSERT_EQ(wav.samples.size(), x.size());
        const std::vector<audiotest::Mark> wavMarks = audiotest::findMarks(wav.samples, 0.35f, 480);
        ASSERT_EQ(wavMarks.size(), 16u) << "the two words' dits and dahs";

        struct Case {
            const char* name;
            int major;
            int rateHz;
            bool lossless;
        };
        // The usual tone goes into the narrower MP3, the highest into the wider.
        const int mp3Rate = toneHz < 5000 ? Mp3StreamWriter::kNarrowRateHz : Mp3StreamWriter::kWideRateHz;
        for (const Case& c : {Case{"run.mp3", SF_FORMAT_MPEG, mp3Rate, false},
                              Case{"run.ogg", SF_FORMAT_OGG, kOutputRateHz, false},
                              Case{"run.opus", SF_FORMAT_OGG, kOutputRateHz, false},
                              Case{"run.flac", SF_FORMAT_FLAC, kOutputRateHz, true}}) {
            SCOPED_TRACE(c.name);
            TempDir own;
            writeInBlocks(own, c.name, x, title, int(toneHz));
            if (HasFatalFailure())
                return;
            const Decoded d = decode(own.path / c.name);
            EXPECT_EQ(d.info.format & SF_FORMAT_TYPEMASK, c.major);
            EXPECT_EQ(d.info.channels, 1);
            ASSERT_EQ(d.info.samplerate, c.rateHz);
            // Frames of the file in frames of the render.
            const double scale = double(kOutputRateHz) / c.rateHz;
            EXPECT_LE(std::abs(double(d.info.frames) * scale - double(x.size())),
                      double(OfflineSoundSink::kStreamBlock));
            EXPECT_EQ(d.title, title);
            if (c.lossless) {
                EXPECT_TRUE(d.pcm == wav.pcm) << "a FLAC holds the WAV's samples";
                continue;
            }
            const std::vector<audiotest::Mark> marks
                = audiotest::findMarks(d.samples, 0.35f, int(480 / scale));
            ASSERT_EQ(marks.size(), wavMarks.size());
            for (size_t i = 0; i < marks.size(); ++i) {
                EXPECT_NEAR(marks[i].startFrame * scale, wavMarks[i].startFrame, 48 * 3) << "mark " << i;
                EXPECT_NEAR(marks[i].endFrame * scale, wavMarks[i].endFrame, 48 * 3) << "mark " << i;
            }
        }
    }
}

TEST(AudioFileFormats, ABlockConvertsToThePcmOfEachSampleWhetherOrNotItStaysInFullScale)
{
    // A block within full scale takes a shorter way than one with a sample
    // beyond it (or NaN); both must give what each sample converts to.
    const std::vector<std::pair<float, int16_t>> inRange = {
        {0.0f, 0}, {0.25f, 8192}, {0.5f, 16384}, {-0.5f, -16384}, {1.0f, 32767}, {-1.0f, -32767},
        {1.0f / 32767.0f, 1}, {-0.4f / 32767.0f, 0}, {0.6f / 32767.0f, 1}};
    const std::vector<std::pair<float, int16_t>> beyond = {
        {1.0001f, 32767}, {-2.0f, -32767}, {INFINITY, 32767}, {-INFINITY, -32767}, {NAN, 0}};
    for (const auto& extra : beyond) {
        for (bool withExtra : {false, true}) {
            std::vector<std::pair<float, int16_t>> cases = inRange;
            if (withExtra)
                cases.insert(cases.begin() + 3, extra);
            std::vector<float> samples;
            for (const auto& c : cases)
                samples.push_back(c.first);
            std::vector<int16_t> pcm(samples.size());
            toPcm16(samples.data(), samples.size(), pcm.data());
            for (size_t i = 0; i < cases.size(); ++i) {
                EXPECT_EQ(pcm[i], cases[i].second) << "sample " << cases[i].first;
                EXPECT_EQ(pcm[i], pcm16Sample(samples[i])) << "sample " << cases[i].first;
            }
        }
    }
}

TEST(AudioFileFormats, TheExtensionChoosesTheFormat)
{
    struct Case {
        const char* path;
        std::optional<AudioFileFormat> format;
    };
    const Case cases[] = {
        {"run.wav", AudioFileFormat::Wav},
        {"RUN.WAV", AudioFileFormat::Wav},
        {"/tmp/out", AudioFileFormat::Wav},            // no extension: a pipe, /dev/stdout
        {"/tmp/.hidden", AudioFileFormat::Wav},        // a leading dot starts no extension
        {"/tmp/a.d/run", AudioFileFormat::Wav},        // a dot in a folder's name is no extension
        {"run.mp3", AudioFileFormat::Mp3},
        {"Run.Ogg", AudioFileFormat::OggVorbis},
        {"run.opus", AudioFileFormat::Opus},
        {"run.flac", AudioFileFormat::Flac},
        {"run.xyz", std::nullopt},
        {"run.mp3.part", std::nullopt},
        {"run.", AudioFileFormat::Wav},                // nor does a dot at the end
        {"run.wave", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(audioFileFormatFor(c.path), c.format) << c.path;
    EXPECT_EQ(unknownAudioExtensionMessage("/tmp/run.xyz").find('\n'), std::string::npos);
    EXPECT_NE(unknownAudioExtensionMessage("/tmp/run.xyz").find("\".xyz\""), std::string::npos);
}

// A name for one of the process's descriptors (/dev/stdout with the output
// redirected into a file) is written straight into what it leads to: the
// redirected file gets the sound, and the name stays the link it was.
TEST(AudioFileFormats, ADescriptorsNameIsWrittenStraightIntoItsFile)
{
    const std::vector<float> x = keyedTone();
    for (const char* name : {"out.wav", "out.mp3", "out.flac"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        const fs::path redirected = dir.path / (std::string("redirected-") + name);
        const int fd = ::open(redirected.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const fs::path link = dir.path / name;
        fs::create_symlink("/proc/self/fd/" + std::to_string(fd), link);
        const std::unique_ptr<AudioStreamWriter> writer
            = makeAudioStreamWriter(link.string(), *audioFileFormatFor(name), "t");
        ASSERT_EQ(writer->open(x.size()), std::nullopt);
        ASSERT_EQ(writer->write(x.data(), x.size()), std::nullopt);
        ASSERT_EQ(writer->finish(), std::nullopt);
        ::close(fd);
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link))) << "the name was replaced";
        const Decoded d = decode(redirected);
        ASSERT_GT(d.info.samplerate, 0);
        EXPECT_LE(std::abs(double(d.info.frames) * kOutputRateHz / d.info.samplerate - double(x.size())),
                  double(OfflineSoundSink::kStreamBlock));
    }
}

TEST(AudioFileFormats, AnAbandonedOrUnwritableEncodingLeavesNothing)
{
    // A write into a pipe without a reader fails instead of ending the test.
    struct IgnoredSigpipe {
        void (*saved)(int) = std::signal(SIGPIPE, SIG_IGN);
        ~IgnoredSigpipe() { std::signal(SIGPIPE, saved); }
    } ignored;
    TempDir dir;
    const std::vector<float> x = keyedTone();
    for (AudioFileFormat format :
         {AudioFileFormat::Mp3, AudioFileFormat::OggVorbis, AudioFileFormat::Opus, AudioFileFormat::Flac}) {
        SCOPED_TRACE(audioFileFormatName(format));
        EXPECT_EQ(audioFormatUnwritable(format), std::nullopt) << "this machine's libraries encode it";
        {
            const std::unique_ptr<AudioStreamWriter> writer
                = makeAudioStreamWriter((dir.path / "a.out").string(), format, "t");
            ASSERT_EQ(writer->open(), std::nullopt);
            ASSERT_EQ(writer->write(x.data(), 4096), std::nullopt);
            EXPECT_EQ(dir.names().size(), 1u);
            writer->abandon();
            EXPECT_TRUE(dir.names().empty());
        }
        {
            const std::unique_ptr<AudioStreamWriter> writer
                = makeAudioStreamWriter((dir.path / "b.out").string(), format, "t");
            ASSERT_EQ(writer->open(), std::nullopt);
            for (int i = 0; i < 20; ++i)   // more than the MP3 encoder's queue holds
                ASSERT_EQ(writer->write(x.data(), 4096), std::nullopt);
        }   // never finished: gone with the writer
        EXPECT_TRUE(dir.names().empty());
        const std::unique_ptr<AudioStreamWriter> nowhere
            = makeAudioStreamWriter((dir.path / "no" / "such" / "dir.mp3").string(), format, "t");
        const std::optional<std::string> error = nowhere->open();
        ASSERT_TRUE(error);
        EXPECT_NE(error->find("no/such/dir.mp3"), std::string::npos) << *error;

        // A device that takes nothing, and a pipe whose reader goes away
        // after the first block: the failure reaches the caller from
        // whichever step meets it first (the MP3's encoder thread writes
        // behind the render), and is never reported as a file written.
        const std::string pipe = (dir.path / "pipe").string();
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        struct Target {
            std::string path;
            int error;
        };
        for (const Target& t : {Target{"/dev/full", ENOSPC}, Target{pipe, EPIPE}}) {
            SCOPED_TRACE(t.path);
            int reader = t.path == pipe ? ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK) : -1;
            const std::unique_ptr<AudioStreamWriter> writer = makeAudioStreamWriter(t.path, format, "t");
            std::optional<std::string> failed = writer->open();
            for (int i = 0; i < 200 && !failed; ++i) {
                failed = writer->write(x.data(), 4096);
                if (reader >= 0) {
                    ::close(reader);
                    reader = -1;
                }
            }
            if (!failed)
                failed = writer->finish();
            ASSERT_TRUE(failed);
            EXPECT_NE(failed->find(std::strerror(t.error)), std::string::npos) << *failed;
            EXPECT_EQ(writer->lastError().code, t.error);
        }
        fs::remove(pipe);
    }
    EXPECT_TRUE(SndfileStreamWriter::unsupported(AudioFileFormat::Wav)) << "WAV has its own writer";
}

} // namespace
