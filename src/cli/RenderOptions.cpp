#include "cli/RenderOptions.h"

#include "platform/audio/AudioStreamWriter.h"

#include <charconv>
#include <functional>
#include <map>

namespace {

struct Range {
    int32_t min;
    int32_t max;
};

// The ranges of the program's own controls. The speed spin is designed up to
// 1500, but every start of keying forces it into 10..600.
constexpr Range kBpm{10, 600};
constexpr Range kWpm{2, 120};
constexpr Range kTone{30, 6600};
constexpr Range kRatio{10, 90};
constexpr Range kDash{150, 900};
constexpr Range kCharSpace{150, 4000};
constexpr Range kWordSpace{300, 30000};
constexpr Range kTimbre{1, 4};
constexpr Range kEnvelope{0, 15};

std::optional<int32_t> parseInt(const std::string& s)
{
    int32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty())
        return std::nullopt;
    return v;
}

} // namespace

ParsedRender ParseRenderOptions(const std::vector<std::string>& args)
{
    ParsedRender result;
    RenderOptions& o = result.options;
    auto fail = [&](std::string message) {
        if (result.error.empty())
            result.error = std::move(message);
    };

    using Setter = std::function<void(int32_t)>;
    const std::map<std::string, std::pair<Range, Setter>> numeric = {
        {"--bpm", {kBpm, [&](int32_t v) { o.speedBpm = int16_t(v); }}},
        {"--wpm", {kWpm, [&](int32_t v) { o.speedBpm = int16_t(v * 5); }}},
        {"--tone", {kTone, [&](int32_t v) { o.sound.toneHz = v; }}},
        {"--ratio", {kRatio, [&](int32_t v) { o.rhythm.ratioPercent = v; }}},
        {"--dash", {kDash, [&](int32_t v) { o.rhythm.dashPercent = v; }}},
        {"--char-space", {kCharSpace, [&](int32_t v) { o.rhythm.charSpacePercent = v; }}},
        {"--word-space", {kWordSpace, [&](int32_t v) { o.rhythm.wordSpacePercent = v; }}},
        {"--timbre", {kTimbre, [&](int32_t v) { o.sound.timbre = v; }}},
        {"--attack", {kEnvelope, [&](int32_t v) { o.sound.attack = v; }}},
        {"--release", {kEnvelope, [&](int32_t v) { o.sound.release = v; }}},
        {"--volume", {kEnvelope, [&](int32_t v) { o.sound.volume = v; }}},
    };

    bool speedGiven = false;
    bool rhythmGiven = false;
    bool farnsworthGiven = false;
    for (size_t i = 0; i < args.size() && result.error.empty(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                fail(a + " needs a value");
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            result.help = true;
        } else if (a == "--fm") {
            o.sound.blaster = true;
        } else if (a == "--start-signal") {
            o.startSignal = true;
        } else if (a == "--end-sign") {
            o.endSign = true;
        } else if (a == "--text") {
            if (auto v = value())
                o.text = *v;
        } else if (a == "--text-file") {
            if (auto v = value())
                o.textFile = *v;
        } else if (a == "--out") {
            if (auto v = value())
                o.outPath = *v;
        } else if (a == "--fm-core") {
            if (auto v = value()) {
                if (std::optional<FmCore> core = fmCoreFromName(*v))
                    o.fmCore = *core;
                else
                    fail("--fm-core takes woody or nuked, not \"" + *v + "\"");
            }
        } else if (a == "--farnsworth") {
            farnsworthGiven = true;
            if (auto v = value()) {
                if (*v == "on")
                    o.rhythm.lerngerecht = true;
                else if (*v == "off")
                    o.rhythm.lerngerecht = false;
                else
                    fail("--farnsworth takes on or off, not \"" + *v + "\"");
            }
        } else if (auto it = numeric.find(a); it != numeric.end()) {
            auto v = value();
            if (!v)
                break;
            auto n = parseInt(*v);
            const Range& r = it->second.first;
            if (!n)
                fail(a + " takes a whole number, not \"" + *v + "\"");
            else if (*n < r.min || *n > r.max)
                fail(a + " " + *v + " is out of range (" + std::to_string(r.min) + ".."
                     + std::to_string(r.max) + ")");
            else {
                if (a == "--bpm" || a == "--wpm") {
                    if (speedGiven)
                        fail("give the speed once, as --bpm or --wpm");
                    speedGiven = true;
                }
                if (a == "--ratio" || a == "--dash" || a == "--char-space" || a == "--word-space")
                    rhythmGiven = true;
                it->second.second(*n);
            }
        } else {
            fail("unknown option \"" + a + "\" (see quillbox-cli --help)");
        }
    }
    if (!result.error.empty() || result.help)
        return result;
    if (o.text.has_value() == o.textFile.has_value())
        fail("give the text as --text or --text-file (one of them)");
    else if (o.outPath.empty())
        fail("--out is missing: where should the WAV file go?");
    else if (!audioFileFormatFor(o.outPath))
        fail(unknownAudioExtensionMessage(o.outPath));
    // Setting a rhythm value by hand leaves the stretched spacing, as it does
    // in the program's window, unless the command line asks for it as well.
    if (rhythmGiven && !farnsworthGiven)
        o.rhythm.lerngerecht = false;
    return result;
}

std::string RenderUsage()
{
    return R"(Usage: quillbox-cli render (--text TEXT | --text-file FILE) --out FILE.wav [options]

Keys a text as Morse code through Quillbox's own sequencer and tone output, in
virtual time, and writes the sound as a WAV file (16-bit PCM, mono, 48 kHz)
or as MP3, Ogg Vorbis, Opus or FLAC.

Text:
  --text TEXT          the text to key
  --text-file FILE     read the text from FILE (UTF-8, or Windows-1252 when the
                       file is not valid UTF-8); line breaks become blanks
  --start-signal       key the start signal KA first, as a practice run does
  --end-sign           key a word space and AR last, as a practice run ends

Speed and rhythm:
  --bpm N              speed in letters per minute, 10..600 (default 200)
  --wpm N              speed in words per minute, 2..120 (1 WpM = 5 BpM)
  --ratio N            dot/dash ratio in percent, 10..90 (default 50)
  --dash N             dash length in percent of a unit, 150..900 (default 300)
  --char-space N       character space in percent of a unit, 150..4000 (default 300)
  --word-space N       word space in percent of a unit, 300..30000 (default 700)
  --farnsworth on|off  below 60 BpM keep the characters at 60 BpM and stretch
                       only the gaps (default on; off when a rhythm value
                       above is given without --farnsworth, as a hand edit of
                       the rhythm unticks it in the program)

Sound:
  --tone HZ            tone frequency, 30..6600 (default 666)
  --fm                 the FM synthesiser instead of the PC speaker
  --timbre N           FM timbre 1..4 (default 1, a pure sine)
  --attack N           FM attack 0..15, 0 fastest (default 4)
  --release N          FM release 0..15, 0 fastest (default 4)
  --volume N           FM volume 0..15, 15 loudest (default 15)
  --fm-core woody|nuked  the emulator of the FM chip: Woody's (default, fast)
                       or Nuked's (cycle-exact, about thirty times dearer)

  --out FILE           the sound file to write; its extension chooses the
                       format: .wav (also a name without one, such as a
                       pipe), .mp3, .ogg (Ogg Vorbis), .opus or .flac; the
                       last four with a title tag naming the mode, lesson
                       and speed. Another extension is refused at once.
  --help               this text

Bad input (an unknown option, a value out of range, an unreadable text file, an
output that cannot be written) prints one line and exits with status 2; no
partial output file is left behind.

The sound is written as it is rendered, so memory stays small whatever the
length. It goes to a temporary file beside FILE.wav (".FILE.wav.render-" and
six random characters), renamed to FILE.wav when complete; Ctrl+C or kill
removes it. The other formats are written the same way. A WAV file holds at most 4 GB (12 h 25 min at 48 kHz): a longer
sound is refused in one line before any file is written (no RF64).
)";
}
