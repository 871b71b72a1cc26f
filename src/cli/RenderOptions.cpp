/*
 * Walks the command line once, checks each value against its range and stores it, and afterwards
 * lays the band options over a set of band conditions. ParseRenderOptions offers each argument to
 * parseBandOption first and then to its own chain of names, with a table of setters for the plain
 * numbers. They share a small closure that fetches an option's value and moves the loop index on,
 * so a value is never taken for an option. The first error ends the walk and is the one reported.
 * Rules that concern several options are checked after the loop, which makes them independent of
 * the order of the arguments.
 */
#include "cli/RenderOptions.h"

#include "platform/audio/AudioStreamWriter.h"
#include "platform/audio/SpeakerVoice.h"

#include <charconv>
#include <functional>
#include <map>

namespace {

// Both ends belong to the range. A range whose min is above its max stands for "no value taken
// here".
struct Range {
    int32_t min;
    int32_t max;
};

// The ranges of the program's own controls. The speed spin is designed up to
// 1500, but every start of keying forces it into 10..600.
constexpr Range kBpm{10, 600};
// Multiplied by 5 this is exactly kBpm: 2 gives 10 and 120 gives 600. A wider range here would let
// --wpm set speeds that --bpm refuses.
constexpr Range kWpm{2, 120};
constexpr Range kTone{30, 6600};
constexpr Range kRatio{10, 90};
constexpr Range kDash{150, 900};
constexpr Range kCharSpace{150, 4000};
constexpr Range kWordSpace{300, 30000};
constexpr Range kTimbre{1, 4};
constexpr Range kEnvelope{0, 15};

// Accepts a decimal number only when it fills the whole string. "-10" parses; "12x", "+5", " 7",
// the empty string and a number too large for 32 bits give nothing, so callers report them all as
// not being a number.
std::optional<int32_t> parseInt(const std::string& s)
{
    int32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops without an error at the first character that is no digit, so "12x" is
    // caught only by comparing the end pointer.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty())
        return std::nullopt;
    return v;
}

std::string rangeText(int lo, int hi)
{
    return std::string(1, '(').append(std::to_string(lo)).append("..").append(std::to_string(hi)).append(")");
}

// A band condition: "off", or "A" or "A:B" with both in their ranges (a
// second range of {0, -1} takes no second value).
std::optional<BandOptions::Condition> parseCondition(const std::string& option, const std::string& text, Range first,
                                                     Range second, const char* form, std::string& error)
{
    // A fresh Condition is off. Returning it for "off" is not the same as returning nothing:
    // applyTo switches the condition off for the first and leaves it untouched for the second.
    BandOptions::Condition c;
    if (text == "off")
        return c;
    c.on = true;
    const size_t colon = text.find(':');
    // False for {0, -1}. A colon is then refused as bad form before any number is read.
    const bool takesSecond = second.min <= second.max;
    // Sets the error and returns nullopt, so each malformed spelling ends in the same sentence
    // with the option's own form in it.
    auto bad = [&] {
        error = option + " takes " + form + " or off, not \"" + text + "\"";
        return std::nullopt;
    };
    if (colon != std::string::npos && !takesSecond)
        return bad();
    // Without a colon, find gives npos and substr takes the whole text. "20:8" yields "20" here
    // and "8" below; "20:" leaves an empty second part and "20:8:3" leaves "8:3", and parseInt
    // refuses both.
    const std::optional<int32_t> a = parseInt(text.substr(0, colon));
    if (!a)
        return bad();
    if (*a < first.min || *a > first.max) {
        error = option + " " + text + " is out of range " + rangeText(first.min, first.max);
        return std::nullopt;
    }
    c.value = *a;
    if (colon != std::string::npos) {
        const std::optional<int32_t> b = parseInt(text.substr(colon + 1));
        if (!b)
            return bad();
        if (*b < second.min || *b > second.max) {
            error = option + " " + text + ": " + text.substr(colon + 1) + " is out of range "
                    + rangeText(second.min, second.max);
            return std::nullopt;
        }
        // Stays empty when there was no colon, which lets applyTo keep the second value already in
        // force.
        c.second = *b;
    }
    return c;
}

// The command line's band options: true when `a` is one of them.
bool parseBandOption(const std::string& a, const std::function<std::optional<std::string>()>& value, BandOptions& band,
                     std::string& error)
{
    using B = BandConditions;
    constexpr Range kNone{0, -1};
    // One row per condition: the member of BandOptions it fills, the ranges of its two values and
    // the form quoted in errors. A new condition of the same kind needs a row here, a step in
    // applyTo and its lines in the usage text.
    struct ConditionOption {
        const char* name;
        std::optional<BandOptions::Condition> BandOptions::*field;
        Range first;
        Range second;
        const char* form;
    };
    static const ConditionOption conditionOptions[] = {
        {"--noise", &BandOptions::noise, {B::kMinSnrDb, B::kMaxSnrDb}, kNone, "SNR_DB"},
        {"--qsb", &BandOptions::qsb, {B::kMinFadeDepthDb, B::kMaxFadeDepthDb}, {B::kMinFadePeriodS, B::kMaxFadePeriodS},
         "DEPTH_DB[:PERIOD_S]"},
        {"--qrm", &BandOptions::qrm, {B::kMinQrmStations, B::kMaxQrmStations}, {B::kMinQrmLevelDb, B::kMaxQrmLevelDb},
         "STATIONS[:LEVEL_DB]"},
        {"--qrn", &BandOptions::qrn, {B::kMinQrnPerMinute, B::kMaxQrnPerMinute}, {B::kMinQrnLevelDb, B::kMaxQrnLevelDb},
         "PER_MINUTE[:LEVEL_DB]"},
        {"--flutter", &BandOptions::flutter, {B::kMinFlutterHz, B::kMaxFlutterHz}, kNone, "HZ"},
    };
    if (a == "--band") {
        // The value is fetched only after the name has matched, because fetching it consumes an
        // argument. When none is left, value() has already recorded the error, so the option still
        // counts as recognised and the error here stays empty.
        if (auto v = value()) {
            if (std::optional<BandPreset> p = bandPresetFromName(*v))
                band.preset = *p;
            else
                error = "--band takes clean, quiet, busy or contest, not \"" + *v + "\"";
        }
        return true;
    }
    // Apart from the table because it has no "off": the filter has a width whether or not noise is
    // on.
    if (a == "--bandwidth") {
        if (auto v = value()) {
            const std::optional<int32_t> n = parseInt(*v);
            if (!n)
                error = "--bandwidth takes a whole number, not \"" + *v + "\"";
            else if (*n < B::kMinBandwidthHz || *n > B::kMaxBandwidthHz)
                error = "--bandwidth " + *v + " is out of range " + rangeText(B::kMinBandwidthHz, B::kMaxBandwidthHz);
            else
                band.bandwidthHz = *n;
        }
        return true;
    }
    for (const ConditionOption& option : conditionOptions) {
        if (a != option.name)
            continue;
        // The result is assigned even when parsing failed, which empties the field; the error text
        // then stops the parse. If an option is repeated, the later one replaces the earlier, so
        // "--qsb 10 --qsb off" ends as off.
        if (auto v = value())
            band.*option.field = parseCondition(a, *v, option.first, option.second, option.form, error);
        return true;
    }
    // Nothing has been consumed at this point, so the caller can go on to try the argument against
    // its own options.
    return false;
}

} // namespace

// Works on its own copy of the base and returns it. The order matters: the preset replaces the
// whole base, including settings that came from elsewhere, and only then do the single conditions
// change it. Applied the other way round, the preset would wipe them out.
BandConditions BandOptions::applyTo(BandConditions c) const
{
    if (preset)
        c = bandPreset(*preset);
    if (noise) {
        // "off" clears the flag and leaves the number as it was.
        c.noise = noise->on;
        if (noise->on)
            c.snrDb = noise->value;
    }
    if (bandwidthHz)
        c.bandwidthHz = *bandwidthHz;
    // Shared by the conditions with two values. For "--qsb 12" it switches fading on and sets the
    // depth to 12, while the period stays that of the preset or the base; "--qsb 12:20" sets both.
    auto pair = [](const std::optional<Condition>& given, bool& on, int& first, int& second) {
        if (!given)
            return;
        on = given->on;
        if (!given->on)
            return;
        first = given->value;
        if (given->second)
            second = *given->second;
    };
    pair(qsb, c.fading, c.fadeDepthDb, c.fadePeriodS);
    pair(qrm, c.qrm, c.qrmStations, c.qrmLevelDb);
    pair(qrn, c.qrn, c.qrnPerMinute, c.qrnLevelDb);
    if (flutter) {
        c.flutter = flutter->on;
        if (flutter->on)
            c.flutterHz = flutter->value;
    }
    // The base was not checked by the parser, so the limits are applied once more to the combined
    // result.
    return c.clamped();
}

ParsedRender ParseRenderOptions(const std::vector<std::string>& args)
{
    ParsedRender result;
    RenderOptions& o = result.options;
    // Keeps the first message only. Later checks may call it again without hiding the original
    // cause.
    auto fail = [&](std::string message) {
        if (result.error.empty())
            result.error = std::move(message);
    };

    using Setter = std::function<void(int32_t)>;
    // Options that take one whole number within a range. The setters write into this call's result
    // through captured references, so the table is built anew for each call and cannot be made
    // static.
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

    // Remembered apart from the values, since a value equal to its default would not show that it
    // was given.
    bool speedGiven = false;
    bool rhythmGiven = false;
    bool farnsworthGiven = false;
    for (size_t i = 0; i < args.size() && result.error.empty(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like, so "--noise -5" works and "--text --fm"
        // keys the text "--fm". It advances i onto the value, and the loop's own step then passes
        // it. The argument itself, a, is a reference to the option and does not move.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                fail(a + " needs a value");
                return std::nullopt;
            }
            return args[++i];
        };
        std::string bandError;
        // Band errors come back in their own string and are passed to fail here; a missing value
        // has gone through fail already.
        if (parseBandOption(a, value, o.band, bandError)) {
            if (!bandError.empty())
                fail(bandError);
        } else if (a == "--seed") {
            if (auto v = value()) {
                uint64_t seed = 0;
                auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), seed);
                // Parsed apart from parseInt because a seed may use all 64 bits. The unsigned
                // parse refuses a minus sign, and zero is refused explicitly.
                if (v->empty() || ec != std::errc() || end != v->data() + v->size() || seed == 0)
                    fail("--seed takes a whole number from 1 on, not \"" + *v + "\"");
                else
                    o.seed = seed;
            }
        } else if (a == "--help" || a == "-h") {
            // The walk goes on, so a bad option after --help still sets an error beside the help
            // flag.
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
        } else if (a == "--soft-edges") {
            if (auto v = value()) {
                std::optional<int32_t> ms = parseInt(*v);
                // 0 is let through next to the ramp range. The error text spells out 2..8, so it
                // has to follow the SpeakerVoice constants if they change.
                if (ms && (*ms == 0 || (*ms >= SpeakerVoice::kMinSoftEdgeMs && *ms <= SpeakerVoice::kMaxSoftEdgeMs)))
                    o.softEdgesMs = *ms;
                else
                    fail("--soft-edges takes 0 (off) or a ramp of 2..8 ms, not \"" + *v + "\"");
            }
        } else if (a == "--farnsworth") {
            // Either value counts as a choice made by hand, and so keeps the rhythm rule after the
            // loop from deciding.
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
            // value() has recorded the error; leaving the loop avoids reading the absent value.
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
                // --bpm and --wpm write the same field, so a second speed is an error even if it
                // repeats the same option. Other numeric options may be repeated, and the last one
                // counts.
                if (a == "--bpm" || a == "--wpm") {
                    if (speedGiven)
                        fail("give the speed once, as --bpm or --wpm");
                    speedGiven = true;
                }
                // Only these four touch the rhythm; speed and sound options leave the stretched
                // spacing alone.
                if (a == "--ratio" || a == "--dash" || a == "--char-space" || a == "--word-space")
                    rhythmGiven = true;
                it->second.second(*n);
            }
        } else {
            fail("unknown option \"" + a + "\" (see quillbox-cli --help)");
        }
    }
    // Help needs neither a text nor an output file, so it returns before the checks for them.
    if (!result.error.empty() || result.help)
        return result;
    // Equal means both or neither was given. An empty --text counts as given, because the test is
    // for presence and not for content.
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
    // With an error set, the options may be half filled: those before the faulty argument are
    // stored, those after it were never read.
    return result;
}

// The ranges and defaults in this text are written by hand. Changing a range constant above, a
// default in RenderOptions or the set of options means changing the matching line here too. The
// text is a raw string, printed with its line breaks and indents as they stand, and it must not
// contain a closing parenthesis directly followed by a double quote, which would end it.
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
  --soft-edges MS      soften each edge of the speaker sound into a ramp of
                       MS = 2..8 ms whose middle stays on the edge, against
                       key clicks; 0 keeps the hard edges (default 0)

Band conditions (all off by default: the clean tone in silence):
  --band clean|quiet|busy|contest
                       a preset: clean; a quiet band (a little noise, slow
                       shallow fading); a busy band (more noise, fading, one
                       other station, some static); a contest (heavy noise,
                       deep fading, three other stations, static). The single
                       conditions below change it
  --noise SNR_DB|off   band noise through the receiver's filter, centred on
                       the tone; SNR_DB -10..30 is the wanted tone's power
                       over the noise's in the filter's bandwidth
  --bandwidth HZ       the receiver's filter, 250..3000 Hz (default 500)
  --qsb DEPTH_DB[:PERIOD_S]|off
                       slow fading of the wanted signal, 1..30 dB deep, with
                       a typical period of 1..60 s (default 8)
  --qrm STATIONS[:LEVEL_DB]|off
                       1..3 other stations keying calls and exchanges 50 to
                       600 Hz beside the tone, -30..6 dB against the wanted
                       signal (default -6)
  --qrn PER_MINUTE[:LEVEL_DB]|off
                       static crashes, 1..300 a minute, their peak -30..10 dB
                       against the wanted signal (default 0)
  --flutter HZ|off     fast fading of polar paths at 2..30 Hz
  --seed N             the band's random draws for a text (default 1); the
                       same seed and conditions give the same bytes. With
                       --mode the run's own --seed (below) draws the band too
  With --settings the file's [Bandbedingungen] apply, and these options
  change them. The band is heard from the start of the keying to its end; a
  soft limiter above 90 % of full scale keeps loud noise from clipping.

  --out FILE           the sound file to write; its extension chooses the
                       format: .wav (also a name without one, such as a
                       pipe), .mp3, .ogg (Ogg Vorbis), .opus or .flac; the
                       last four with a title tag naming the mode, lesson
                       and speed. The MP3 is coded at 12 kHz, or at 16 kHz
                       when the tone with the band around it reaches
                       above 5.1 kHz.
                       Another extension is refused at once.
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
