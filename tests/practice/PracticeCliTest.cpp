// quillbox-cli render --mode: whole practice runs from the command line. The
// WAV is read back (marks of the rendered sound, decoded as Morse) and must
// say what the run's check log says, and so must every format of a run in
// band noise, heard from its tone and read by send mode's decoder; the same
// seed gives the same bytes; bad input leaves no file behind.

#include "platform/AudioAnalysis.h"
#include "support/Files.h"
#include "support/KeyedText.h"

#include "engine/MorseTable.h"
#include "keying/KeyIntervals.h"
#include "platform/audio/OfflineSoundSink.h"
#include "platform/audio/SpeakerVoice.h"
#include "platform/audio/WavFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cctype>
#include <cmath>
#include <csignal>
#include <sys/resource.h>

#ifdef QUILLBOX_CLI

namespace {

struct CliResult {
    int exitCode;
    std::string stderrText;
};

CliResult runCli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(QUILLBOX_CLI), QStringList{QStringLiteral("render")} + args);
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardError().toStdString()};
}

/// The text the WAV sounds, read as the program's Morse at `unitMs`.
std::string decodeWav(const std::string& path, TimeMs unitMs)
{
    auto wav = ReadWavFile(path);
    if (!wav)
        return "<no wav>";
    const double framesPerMs = wav->sampleRateHz / 1000.0;
    std::vector<SpeakerEdge> edges;
    for (const audiotest::Mark& m : audiotest::findMarks(wav->samples, 0.05f, int(3 * framesPerMs))) {
        edges.push_back({TimeMs(std::lround(m.startFrame / framesPerMs)), true});
        edges.push_back({TimeMs(std::lround(m.endFrame / framesPerMs)), false});
    }
    MorseTables tables;
    return DecodeKeyedText(edges, unitMs, tables).text;
}

/// What the read-back must give for a log: KA, the recorded characters as
/// the table's first code of their patterns, AR.
std::string keyedFor(const std::string& savedLog)
{
    MorseTables t;
    std::string s = "> ";
    for (char c : savedLog) {
        if (c == '\r' || c == '\n')
            continue;
        s += c == ' ' ? ' ' : char(t.findCode(t.pattern(uint8_t(c)).view()));
    }
    return s + "+";
}

} // namespace

TEST(PracticeCli, ASeededRunsLogIsWhatItsWavSounds)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QStringList args;
    };
    const Case cases[] = {
        {"groups", {"--mode", "groups", "--set", "mixed", "--share", "50"}},
        {"lesson", {"--mode", "groups", "--lesson", "7"}},
        {"letters", {"--mode", "letters"}},
        {"callsigns", {"--mode", "callsigns"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString wav = dir.filePath(QString::fromLatin1(c.name) + ".wav");
        const QString log = dir.filePath(QString::fromLatin1(c.name) + ".log");
        const CliResult r = runCli(c.args + QStringList{"--seconds", "12", "--seed", "1234", "--bpm", "100",
                                                         "--out", wav, "--log", log});
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        const std::string saved = readAll(log).toStdString();
        ASSERT_GT(saved.size(), 20u);
        EXPECT_EQ(saved.substr(saved.size() - 4), "\r\n\r\n");   // the shown log's closing blank line
        // Saved as the check page shows it: lines of at most 48 characters.
        for (size_t start = 0, end; (end = saved.find("\r\n", start)) != std::string::npos; start = end + 2)
            EXPECT_LE(end - start, 48u);
        EXPECT_EQ(decodeWav(wav.toStdString(), 60), keyedFor(saved));
    }
}

TEST(PracticeCli, TheSameSeedGivesTheSameBytesAndAnotherSeedOthers)
{
    QTemporaryDir dir;
    auto render = [&](const char* seed, const char* name) {
        const QString wav = dir.filePath(QString::fromLatin1(name));
        EXPECT_EQ(runCli({"--mode", "groups", "--seconds", "15", "--seed", seed, "--out", wav}).exitCode, 0);
        return readAll(wav).toStdString();
    };
    const std::string a = render("77", "a.wav");
    EXPECT_EQ(render("77", "b.wav"), a);
    EXPECT_NE(render("78", "c.wav"), a);
}

TEST(PracticeCli, BadInputSaysSoInOneLineAndLeavesNoFile)
{
    QTemporaryDir dir;
    const QString wav = dir.filePath("x.wav");
    const QString log = dir.filePath("x.log");
    const QStringList bad[] = {
        {"--mode", "sonnets"},
        {"--mode", "groups", "--seconds", "0"},
        {"--mode", "groups", "--share", "101"},
        {"--mode", "groups", "--set", "3"},
        {"--mode", "letters", "--lesson", "4"},
        {"--mode", "file"},
        {"--mode", "file", "--file", dir.filePath("missing.txt")},
        {"--mode", "file", "--file", "/dev/zero"},   // a device never ends: not opened
        {"--mode", "file", "--file", dir.path()},
        {"--mode", "text"},
        {"--mode", "groups", "--text", "abc"},
        {"--mode", "groups", "--lesson", "3", "--set1", "abc"},
        {"--mode", "groups", "--settings", dir.filePath("none.ini")},
        {"--mode", "groups", "--band", "crowded"},
        {"--mode", "groups", "--noise", "31"},
        {"--mode", "groups", "--noise", "loud"},
        {"--mode", "groups", "--bandwidth", "200"},
        {"--mode", "groups", "--qsb", "12:0"},
        {"--mode", "groups", "--qrm", "4"},
        {"--mode", "groups", "--qrn", "20:-40"},
        {"--mode", "groups", "--flutter", "10:2"},
        {"--mode", "groups", "--soft-edges", "1"},
        {"--mode", "groups", "--soft-edges", "9"},
        {"--mode", "groups", "--soft-edges", "soft"},
    };
    for (const QStringList& args : bad) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliResult r = runCli(args + QStringList{"--out", wav, "--log", log});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
        EXPECT_FALSE(QFile::exists(wav));
        EXPECT_FALSE(QFile::exists(log));
    }
    // A log that cannot be written costs the WAV as well.
    const CliResult r = runCli({"--mode", "groups", "--seconds", "1", "--out", wav, "--log",
                                dir.filePath("no/such/dir/x.log")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_FALSE(QFile::exists(wav));
}

TEST(PracticeCli, ALogThatDoesNotFitLeavesTheOlderLogAsItWas)
{
    // A file-size limit cuts the write of the log short as a full disk does;
    // the sound goes to a device, which the limit does not touch. The run's
    // log holds some 1200 characters, more than the limit's 1024 bytes.
    QTemporaryDir dir;
    const QString log = dir.filePath("out.log");
    ASSERT_TRUE(writeAll(log, "the older log\r\n"));
    QProcess p;
    p.setChildProcessModifier([] {
        ::signal(SIGXFSZ, SIG_IGN);   // the write fails instead of ending the process
        const rlimit tight{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &tight);
    });
    p.start(QStringLiteral(QUILLBOX_CLI), {"render", "--mode", "groups", "--seconds", "120", "--seed", "3", "--bpm",
                                           "600", "--out", "/dev/null", "--log", log});
    ASSERT_TRUE(p.waitForFinished(60000));
    const std::string err = p.readAllStandardError().toStdString();
    EXPECT_EQ(p.exitCode(), 2) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("out.log"), std::string::npos) << err;
    EXPECT_EQ(readAll(log), "the older log\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.log"});
}

TEST(PracticeCli, ASettingsFileGivesTheSettingsAndOptionsOverrideThem)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("Quillbox.INI");
    // Callsigns at 150 BpM for 5 s, as the program would have saved them.
    writeAll(ini, QByteArray("[Allgemein]\r\nBpM=150\r\n[Betriebsart]\r\nF\xFCnfergruppen=0\r\n"
                             "Pseudorufzeichen=1\r\nGruppenzahl=5\r\n"));
    const QString wav = dir.filePath("s.wav");
    const QString log = dir.filePath("s.log");
    ASSERT_EQ(runCli({"--settings", ini, "--seed", "9", "--out", wav, "--log", log}).exitCode, 0);
    const std::string calls = readAll(log).toStdString();
    EXPECT_NE(calls.find_first_of("0123456789"), std::string::npos) << calls;
    EXPECT_EQ(calls.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << calls;   // upper case
    EXPECT_EQ(decodeWav(wav.toStdString(), 40), keyedFor(calls));   // 150 BpM: a unit of 40 ms

    // --mode and --bpm override the file's mode and speed.
    ASSERT_EQ(runCli({"--settings", ini, "--mode", "letters", "--bpm", "100", "--seed", "9", "--out", wav,
                      "--log", log}).exitCode, 0);
    const std::string letters = readAll(log).toStdString();
    EXPECT_EQ(letters.find_first_not_of("abcdefghijklmnopqrstuvwxyz \r\n"), std::string::npos) << letters;
    EXPECT_EQ(decodeWav(wav.toStdString(), 60), keyedFor(letters));
}

TEST(PracticeCli, SoftEdgesFromTheOptionOrTheSettingsFileKeepTheRunAsItWas)
{
    QTemporaryDir dir;
    const QString soft = dir.filePath("soft.ini"), plain = dir.filePath("plain.ini");
    writeAll(soft, "[Klang]\r\nWeicheFlanken=5\r\n");
    writeAll(plain, "[Klang]\r\nWeicheFlanken=0\r\n");
    const QString log = dir.filePath("r.log");
    const QString wav = dir.filePath("r.wav");
    auto render = [&](const QStringList& extra) {
        EXPECT_EQ(runCli(QStringList{"--mode", "groups", "--seconds", "3", "--seed", "4", "--bpm", "150", "--out",
                                     wav, "--log", log} + extra).exitCode, 0);
        return readAll(wav);
    };
    const QByteArray hard = render({"--settings", plain});
    const QByteArray bySettings = render({"--settings", soft});
    const std::string groups = readAll(log).toStdString();
    EXPECT_EQ(decodeWav(wav.toStdString(), 40), keyedFor(groups)) << "every mark in its place";
    EXPECT_NE(bySettings, hard);
    EXPECT_EQ(bySettings.size(), hard.size());
    EXPECT_EQ(render({"--settings", plain, "--soft-edges", "5"}), bySettings);
    EXPECT_EQ(render({"--settings", soft, "--soft-edges", "0"}), hard);
}

TEST(PracticeCli, ASettingsFilesCourseAndFieldsAreDrawnFromAsTheProgramDrawsFromThem)
{
    struct Row {
        const char* name;
        QByteArray settings;
        QStringList options;
        TimeMs unitMs;   // of the speed the run keys at
    };
    const Row rows[] = {
        // The program takes the lessons' cells from the settings file;
        // lesson 1 chosen, with its letters changed to "xyz" there, draws
        // x, y and z.
        {"the file's course", "[Betriebsart]\r\nAlle Zeichen=0\r\nBis Lektion=1\r\nLektion=1\r\n"
                              "Menge1=1\r\ngemischt=0\r\nGruppenzahl=10\r\n[Zeichenvorrat]\r\nLektion1Bu=xyz\r\n",
         {"--lesson", "1", "--bpm", "300"}, 20},
        // Lesson 3 with the set edited to "xyz" afterwards: the program reads
        // the fields as saved and does not apply the lesson again, and it
        // limits a stored speed of 1000 to 600 BpM.
        {"the file's edited fields", "[Allgemein]\r\nBpM=1000\r\n[Betriebsart]\r\nAlle Zeichen=0\r\n"
                                     "Bis Lektion=1\r\nLektion=3\r\nVorratEditiert=1\r\nMenge1=1\r\ngemischt=0\r\n"
                                     "Gruppenzahl=10\r\n[Zeichenvorrat]\r\nBuchstaben=xyz\r\n",
         {}, 10},
    };
    QTemporaryDir dir;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString ini = dir.filePath("Quillbox.INI");
        writeAll(ini, r.settings);
        const QString wav = dir.filePath("c.wav");
        const QString log = dir.filePath("c.log");
        ASSERT_EQ(runCli(QStringList{"--settings", ini, "--seed", "3", "--out", wav, "--log", log} + r.options).exitCode,
                  0);
        const std::string groups = readAll(log).toStdString();
        EXPECT_NE(groups.find_first_of("xyz"), std::string::npos) << groups;
        EXPECT_EQ(groups.find_first_not_of("xyz \r\n"), std::string::npos) << groups;
        EXPECT_EQ(decodeWav(wav.toStdString(), r.unitMs), keyedFor(groups));
    }
}

TEST(PracticeCli, TheTextModesFilterTheirWordsAsTheWindowDoes)
{
    QTemporaryDir dir;
    const QString text = dir.filePath("text.txt");
    writeAll(text, "lee cq vel de eve lee\r\n");
    struct Row {
        QStringList args;
        const char* log;
    };
    const Row rows[] = {
        {{}, "lee cq vel de eve lee "},
        // lesson 1 is e, l, v, 0 and KA: through the filter, sorted and once each
        {{"--lesson", "1"}, "eve lee vel "},
        {{"--lesson", "1", "--filter-sort", "off"}, "lee vel eve lee "},
        {{"--lesson", "1", "--filter", "off"}, "lee cq vel de eve lee "},
        {{"--filter", "on", "--set1", "cqde"}, "cq de "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.args.join(u' ').toStdString());
        const QString log = dir.filePath("f.log");
        const CliResult cli = runCli(QStringList{"--mode", "text", "--text-file", text, "--bpm", "600", "--seconds",
                                                 "3600", "--out", dir.filePath("f.wav"), "--log", log}
                                     + r.args);
        ASSERT_EQ(cli.exitCode, 0) << cli.stderrText;
        EXPECT_EQ(readAll(log).trimmed(), QByteArray(r.log).trimmed());
    }
    EXPECT_EQ(runCli({"--mode", "text", "--text-file", text, "--filter", "yes", "--out", dir.filePath("f.wav")})
                  .exitCode,
              2);
}

TEST(PracticeCli, ASetFieldMissingFromTheSettingsFileIsTheProgramsDefault)
{
    // Without "Satzzeichen" the program's field holds ".,/=?" (the settings
    // file's default): the draws by place must be those of that text.
    QTemporaryDir dir;
    const QByteArray common("[Betriebsart]\r\nMenge2=1\r\ngemischt=0\r\nGruppenzahl=10\r\n"
                            "[Zeichenvorrat]\r\nZV2=8\r\n");
    const QString without = dir.filePath("without.INI");
    const QString with = dir.filePath("with.INI");
    writeAll(without, common);
    writeAll(with, common + QByteArray("Satzzeichen=.,/=?\r\n"));
    const QString wav = dir.filePath("p.wav");
    const QString logWithout = dir.filePath("without.log");
    const QString logWith = dir.filePath("with.log");
    ASSERT_EQ(runCli({"--settings", without, "--seed", "5", "--bpm", "300", "--out", wav, "--log", logWithout})
                  .exitCode, 0);
    ASSERT_EQ(runCli({"--settings", with, "--seed", "5", "--bpm", "300", "--out", wav, "--log", logWith}).exitCode,
              0);
    EXPECT_EQ(readAll(logWithout).toStdString(), readAll(logWith).toStdString());
}

TEST(PracticeCli, TextAndFileModesSendTheirText)
{
    QTemporaryDir dir;
    const QString text = dir.filePath("text.txt");
    writeAll(text, QByteArray("Der Hund, der Hund.\nkam \xC3\xBC" "ber\n"));   // UTF-8
    const QString wav = dir.filePath("t.wav");
    const QString log = dir.filePath("t.log");
    ASSERT_EQ(runCli({"--mode", "text", "--text-file", text, "--out", wav, "--log", log}).exitCode, 0);
    EXPECT_EQ(readAll(log).toStdString(), "der hund, der hund. kam \xFC" "ber \r\n\r\n");

    ASSERT_EQ(runCli({"--mode", "file", "--file", text, "--out", wav, "--log", log}).exitCode, 0);
    EXPECT_EQ(readAll(log).toStdString(), "Der Hund, der Hund. kam \xFC" "ber \r\n\r\n");
}

// The band of a settings file is heard; options change it; and a run in
// noise 10 dB under the tone still reads as its log.
TEST(PracticeCli, BandConditionsComeFromTheSettingsAndTheOptions)
{
    QTemporaryDir dir;
    const QByteArray common("[Allgemein]\r\nBpM=100\r\n[Betriebsart]\r\nGruppenzahl=6\r\n");
    const QString clean = dir.filePath("clean.ini"), band = dir.filePath("band.ini");
    writeAll(clean, common);
    writeAll(band, common + "[Bandbedingungen]\r\nRauschen=1\r\nRauschabstand=3\r\nBandbreite=800\r\n"
                            "QRN=1\r\nQRNRate=60\r\n");
    auto render = [&](const QString& ini, QStringList more, const char* name) {
        const QString wav = dir.filePath(QString::fromLatin1(name));
        const CliResult r = runCli(QStringList{"--settings", ini, "--seed", "21", "--out", wav} + more);
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        return readAll(wav).toStdString();
    };
    const std::string heardClean = render(clean, {}, "a.wav");
    const std::string heardBand = render(band, {}, "b.wav");
    EXPECT_NE(heardBand, heardClean);
    EXPECT_EQ(render(clean, {"--noise", "3", "--bandwidth", "800", "--qrn", "60"}, "c.wav"), heardBand);
    EXPECT_EQ(render(band, {"--noise", "off", "--qrn", "off"}, "d.wav"), heardClean);
    EXPECT_EQ(render(band, {"--band", "clean"}, "e.wav"), heardClean);
    EXPECT_NE(render(band, {"--noise", "4"}, "f.wav"), heardBand);

    // +10 dB in 500 Hz: a detector at the tone (a 5 ms window) and a
    // threshold at half the tone's level read the run's text.
    const QString wav = dir.filePath("noisy.wav"), log = dir.filePath("noisy.log");
    const CliResult r = runCli({"--mode", "groups", "--seconds", "20", "--seed", "1234", "--bpm", "100", "--noise",
                                "10", "--bandwidth", "500", "--out", wav, "--log", log});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const auto sound = ReadWavFile(wav.toStdString());
    ASSERT_TRUE(sound);
    const double toneHz = 1193180.0 / 1791.0;   // 666 Hz on the speaker's divisor
    const std::vector<float> envelope = audiotest::toneEnvelope(sound->samples, toneHz, 240);
    const float toneLevel = float(SpeakerVoice::kLevel * 4.0 / M_PI);
    std::vector<SpeakerEdge> edges;
    for (const audiotest::Mark& m : audiotest::findMarks(envelope, toneLevel / 2, 3 * 48)) {
        // The detector's window delays both edges alike by half its length.
        edges.push_back({TimeMs(std::lround((m.startFrame - 120) / 48.0)), true});
        edges.push_back({TimeMs(std::lround((m.endFrame - 120) / 48.0)), false});
    }
    MorseTables tables;
    EXPECT_EQ(DecodeKeyedText(edges, 60, tables).text, keyedFor(readAll(log).toStdString()));
}

namespace {

/// A sound file as another program reads it (libsndfile), at its own rate.
struct ReadBack {
    int rateHz = 0;
    int channels = 0;
    std::vector<float> samples;
};

ReadBack readWithSndfile(const std::string& path)
{
    ReadBack r;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return r;
    r.rateHz = info.samplerate;
    r.channels = info.channels;
    std::vector<float> block(8192);
    for (sf_count_t got; (got = sf_read_float(f, block.data(), sf_count_t(block.size()))) > 0;)
        r.samples.insert(r.samples.end(), block.begin(), block.begin() + got);
    sf_close(f);
    return r;
}

/// What a detector at the tone hears in a recording: the key's marks and
/// gaps in ms as send mode takes them (marks positive, gaps negative, the
/// silence before the first mark left out), and how far the tone's envelope
/// stayed from the thresholds.
struct HeardKeying {
    std::vector<int32_t> intervals;
    float lowestInMarks = 0;    ///< the envelope's lowest inside the marks, in parts of the tone's level
    float highestInGaps = 0;    ///< its highest inside the gaps
};

/// A narrow detector at `toneHz`: the tone's envelope over two windows of
/// 10 ms (about 70 Hz of noise around the tone get through), the key down
/// where it rises past 60 % of the tone's level `level`, up where it falls
/// under 40 %. The envelope lags both edges alike, so the lengths stay.
HeardKeying hearKeying(const ReadBack& sound, double toneHz, float level)
{
    const int window = sound.rateHz / 100;
    const std::vector<float> envelope = audiotest::toneEnvelope(sound.samples, toneHz, window, sound.rateHz);
    const float on = 0.6f * level, off = 0.4f * level;
    std::vector<size_t> edges;   // down, up, down, up, ...
    bool down = false;
    for (size_t i = 0; i < envelope.size(); ++i) {
        if (down ? envelope[i] < off : envelope[i] >= on) {
            down = !down;
            edges.push_back(i);
        }
    }
    if (down)
        edges.push_back(envelope.size());
    HeardKeying heard;
    heard.lowestInMarks = 1e9f;
    const auto ms = [&](size_t frame) { return std::llround(double(frame) * 1000.0 / sound.rateHz); };
    const size_t ramp = size_t(2 * window);   // the envelope's rise and fall at an edge
    for (size_t e = 0; e + 1 < edges.size(); ++e) {
        const bool mark = e % 2 == 0;
        heard.intervals.push_back(int32_t((mark ? 1 : -1) * (ms(edges[e + 1]) - ms(edges[e]))));
        // The margins: inside each mark and gap, away from the ramps.
        for (size_t i = edges[e] + ramp; i + ramp < edges[e + 1]; ++i) {
            const float part = envelope[i] / level;
            if (mark)
                heard.lowestInMarks = std::min(heard.lowestInMarks, part);
            else
                heard.highestInGaps = std::max(heard.highestInGaps, part);
        }
    }
    return heard;
}

/// The check log's text as send mode's decoder writes what it reads. The
/// log holds the practice text (here letters) in lower case, wrapped into
/// CR LF lines, without the start and end signs; the decoder writes upper
/// case, one blank for a word gap, KA as '>' and AR as '+'. So the only
/// changes: the log's lines joined, each run of blanks one blank, upper
/// case, and KA before and AR after, each parted by a word gap.
std::string asDecoded(const std::string& savedLog)
{
    std::string words;
    for (char c : savedLog) {
        const bool blank = c == ' ' || c == '\r' || c == '\n';
        if (blank && (words.empty() || words.back() == ' '))
            continue;
        words += blank ? ' ' : char(std::toupper(static_cast<unsigned char>(c)));
    }
    if (!words.empty() && words.back() == ' ')
        words.pop_back();
    return "> " + words + " +";
}

/// A practice run of 25 s of groups at 20 WpM in band noise `noiseDb` under
/// the tone (in the default 500 Hz receiver filter), written as `out`, with
/// its check log; the run's seed is fixed.
CliResult renderRunInNoise(const QString& out, const QString& log, const char* noiseDb)
{
    return runCli({"--mode", "groups", "--seconds", "25", "--seed", "2121", "--wpm", "20", "--noise", noiseDb,
                   "--out", out, "--log", log});
}

/// What send mode's decoder reads from the tone of a file rendered by
/// renderRunInNoise().
struct ReadFromTone {
    HeardKeying heard;
    DecodedIntervals decoded;
};

ReadFromTone readFromTone(const ReadBack& sound)
{
    const double toneHz = 1193180.0 / 1791.0;   // 666 Hz on the speaker's divisor
    const float toneLevel = float(SpeakerVoice::kLevel * 4.0 / M_PI);   // the square wave's fundamental
    ReadFromTone r;
    r.heard = hearKeying(sound, toneHz, toneLevel);
    r.decoded = DecodeKeyIntervals(r.heard.intervals);
    return r;
}

} // namespace

// A practice run in band noise 10 dB under the tone, written in each format,
// opens with libsndfile (at the file's own rate) at the length of its WAV
// and, heard by a detector at the tone, is read by send mode's own adaptive
// decoder as the run's check log, at the run's speed.
TEST(PracticeCli, EachFormatOfARunInNoiseReadsAsItsCheckLog)
{
    QTemporaryDir dir;
    double wavSeconds = 0;
    std::string wavLog;
    for (const char* format : {"wav", "flac", "mp3", "ogg", "opus"}) {
        SCOPED_TRACE(format);
        const QString out = dir.filePath(QStringLiteral("run.") + QString::fromLatin1(format));
        const QString log = dir.filePath(QStringLiteral("run.log"));
        const CliResult r = renderRunInNoise(out, log, "10");
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        const std::string saved = readAll(log).toStdString();
        const ReadBack sound = readWithSndfile(out.toStdString());
        ASSERT_GT(sound.rateHz, 0) << "libsndfile opens it";
        ASSERT_EQ(sound.channels, 1);
        const double seconds = double(sound.samples.size()) / sound.rateHz;
        if (wavSeconds == 0) {
            wavSeconds = seconds;
            wavLog = saved;
        }
        EXPECT_EQ(saved, wavLog) << "the same seed, the same run";
        EXPECT_NEAR(seconds, wavSeconds, double(OfflineSoundSink::kStreamBlock) / kOutputRateHz)
            << "within one block of the WAV";

        const ReadFromTone read = readFromTone(sound);
        EXPECT_EQ(read.decoded.text, asDecoded(saved))
            << "the tone at " << read.heard.lowestInMarks << " of its level or more, the noise at "
            << read.heard.highestInGaps << " or less";
        EXPECT_NEAR(read.decoded.speedWpm, 20, 1);
    }
}

// The same run with the noise 6 dB above the tone is no longer read as its
// log by the same detector and decoder: the reading above is the signal's,
// not one any sound would give.
TEST(PracticeCli, TheRunInNoiseAboveTheToneDoesNotReadAsItsCheckLog)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("loud.wav"), log = dir.filePath("loud.log");
    const CliResult r = renderRunInNoise(out, log, "-6");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const ReadFromTone read = readFromTone(readWithSndfile(out.toStdString()));
    EXPECT_NE(read.decoded.text, asDecoded(readAll(log).toStdString()));
}

#endif
