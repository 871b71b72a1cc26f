/*
 * Renders a complete practice run into a sound file, with its check log on request. splitArguments
 * takes out the practice options and leaves the rest to the parser of plain render;
 * RunPracticeRender then lays defaults, settings file and command line over one another in a
 * FileSettings. From that it sets up an emulated PC on a virtual clock and keys the run, whose
 * sound flows into the output file as it arises. Input is checked before that file is opened, and
 * the files receive their final names last.
 */
#include "cli/PracticeRender.h"

#include "cli/BadInput.h"
#include "cli/RenderFileGuard.h"
#include "cli/RenderText.h"

#include "cli/RenderOptions.h"

#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/IniFile.h"
#include "platform/VirtualTimerService.h"
#include "platform/audio/EmulatedPc.h"
#include "platform/audio/OfflineSoundSink.h"
#include "platform/audio/AudioStreamWriter.h"
#include "platform/audio/BandConditions.h"
#include "platform/audio/RendererSettings.h"
#include "practice/HeadlessPractice.h"
#include "practice/PracticeFile.h"
#include "practice/RunRecorder.h"
#include "practice/ShownText.h"
#include "practice/TextLines.h"
#include "practice/WordList.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <csignal>
#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

// Accepts a string only if all of it is a number: "60s" stops at the s and is refused, as are an
// empty string and a value beyond 64 bits.
std::optional<int64_t> parseNumber(const std::string& s)
{
    int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

// The practice modes by their names on the command line.
const std::map<std::string, PracticeMode>& modeNames()
{
    // Built on the first call and kept. The keys come from PracticeModeName, so the command line
    // uses the same names as the rest of the program.
    static const std::map<std::string, PracticeMode> modes = [] {
        std::map<std::string, PracticeMode> m;
        for (PracticeMode mode : {PracticeMode::CharacterGroups, PracticeMode::LetterGroups,
                                  PracticeMode::PseudoCallsigns, PracticeMode::PlainText,
                                  PracticeMode::RandomPlainText, PracticeMode::FileText})
            m[PracticeModeName(mode)] = mode;
        return m;
    }();
    return modes;
}

// An option that was not given stays empty. RunPracticeRender relies on this to tell "not given"
// from a value that happens to equal the default, and overrides the settings file only where a
// value is present.
struct PracticeOptions {
    std::optional<PracticeMode> mode;
    std::optional<int32_t> seconds;
    std::optional<uint64_t> seed;
    std::optional<int32_t> lesson;
    std::optional<std::array<bool, 4>> setButtons;
    std::optional<int32_t> share;
    std::optional<std::string> set1;   // Windows-1252
    std::optional<std::string> set2;
    std::optional<std::string> file;
    std::optional<std::string> settings;
    std::optional<std::string> log;
    std::optional<std::string> textFile;
    std::optional<bool> filter;        ///< --filter
    std::optional<bool> filterSort;    ///< --filter-sort
    bool help = false;
};

/// The keying options of plain `render`, with the practice options taken out.
struct SplitArgs {
    PracticeOptions practice;
    // Arguments not recognised here, with their values, in their original order.
    // ParseRenderOptions judges them, so a misspelt option is reported there.
    std::vector<std::string> keying;
    // The first problem found; empty when the arguments are good.
    std::string error;
};

// Command-line text arrives as UTF-8, while the character sets hold one byte a character.
std::string toCp1252(const std::string& utf8)
{
    return cp1252::encodeToString(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

// The loop ends at the first error, so later arguments are then not looked at.
SplitArgs splitArguments(const std::vector<std::string>& args)
{
    SplitArgs r;
    PracticeOptions& o = r.practice;
    // Keeps the first message: a later failure in the same pass must not replace the cause.
    auto fail = [&](std::string m) {
        if (r.error.empty())
            r.error = std::move(m);
    };
    for (size_t i = 0; i < args.size() && r.error.empty(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option. a still refers to the option itself, which the messages need.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                fail(a + " needs a value");
                return std::nullopt;
            }
            return args[++i];
        };
        // Every way of returning nothing has already set the error, so the callers need no else
        // branch. The limits are included: --seconds accepts 1 and 3600, but not 0 or 3601.
        auto number = [&](int64_t lo, int64_t hi) -> std::optional<int64_t> {
            auto v = value();
            if (!v)
                return std::nullopt;
            auto n = parseNumber(*v);
            if (!n) {
                fail(a + " takes a whole number, not \"" + *v + "\"");
                return std::nullopt;
            }
            if (*n < lo || *n > hi) {
                fail(a + " " + *v + " is out of range (" + std::to_string(lo) + ".." + std::to_string(hi) + ")");
                return std::nullopt;
            }
            return n;
        };
        if (a == "--mode") {
            const std::map<std::string, PracticeMode>& modes = modeNames();
            if (auto v = value()) {
                auto it = modes.find(*v);
                if (it == modes.end())
                    fail("--mode takes groups, letters, callsigns, text, random-text or file, not \"" + *v + "\"");
                else
                    o.mode = it->second;
            }
        } else if (a == "--seconds") {
            if (auto n = number(1, 3600))
                o.seconds = int32_t(*n);
        } else if (a == "--seed") {
            // The upper limit is that of the signed parser, so the seed survives the change to
            // unsigned as it is. 0 is refused like a negative number.
            if (auto n = number(1, INT64_MAX))
                o.seed = uint64_t(*n);
        } else if (a == "--lesson") {
            if (auto n = number(1, 20))
                o.lesson = int32_t(*n);
        } else if (a == "--share") {
            if (auto n = number(0, 100))
                o.share = int32_t(*n);
        } else if (a == "--set") {
            // One of four buttons is on, in the order set 1, set 2, separate, mixed.
            // readSettingsFile fills its array in the same order.
            static const std::map<std::string, std::array<bool, 4>> sets{
                {"1", {true, false, false, false}},
                {"2", {false, true, false, false}},
                {"separate", {false, false, true, false}},
                {"mixed", {false, false, false, true}}};
            if (auto v = value()) {
                auto it = sets.find(*v);
                if (it == sets.end())
                    fail("--set takes 1, 2, separate or mixed, not \"" + *v + "\"");
                else
                    o.setButtons = it->second;
            }
        } else if (a == "--set1" || a == "--set2") {
            if (auto v = value()) {
                // Converted before it is measured, so the limit counts characters: an "ä" is two
                // bytes in UTF-8 but one here.
                std::string chars = toCp1252(*v);
                if (chars.empty())
                    fail(a + " needs at least one character");
                else if (chars.size() > CharacterPools::kMaxLength)
                    fail(a + " holds more than 255 characters");
                (a == "--set1" ? o.set1 : o.set2) = chars;
            }
        } else if (a == "--filter" || a == "--filter-sort") {
            if (auto v = value()) {
                if (*v != "on" && *v != "off")
                    fail(a + " takes on or off, not \"" + *v + "\"");
                else
                    (a == "--filter" ? o.filter : o.filterSort) = *v == "on";
            }
        } else if (a == "--file") {
            if (auto v = value())
                o.file = *v;
        } else if (a == "--settings") {
            if (auto v = value())
                o.settings = *v;
        } else if (a == "--log") {
            if (auto v = value())
                o.log = *v;
        } else if (a == "--text-file") {
            if (auto v = value())
                o.textFile = *v;
        } else if (a == "--text") {
            // The text option is refused here because RunPracticeRender adds an empty one of its
            // own before it calls the parser of plain render.
            fail("--text does not go with --mode: the text modes take the editor text from --text-file");
        } else if (a == "--start-signal" || a == "--end-sign") {
            // A practice run always begins with KA and ends with AR.
        } else {
            // Help is noted and also passed on. The note is what counts, for RunPracticeRender
            // answers it before the keying options are parsed; an error found in this loop still
            // comes first.
            if (a == "--help" || a == "-h")
                o.help = true;
            r.keying.push_back(a);
        }
    }
    return r;
}

/// The settings a practice run takes from a settings file; options given on
/// the command line override them afterwards.
struct FileSettings {
    // The initial values apply when no settings file is given, except those that RunPracticeRender
    // then replaces with the defaults of plain render.
    int16_t speedBpm = 30;
    RhythmSettings rhythm;
    // The same values that readSettingsFile falls back on for missing keys; change both together.
    ToneSettings sound{false, 666, 4, 4, 15, 1};
    int32_t seconds = 60;
    PracticeMode mode = PracticeMode::CharacterGroups;
    int32_t lesson = 0;   // 0: all characters
    bool stressNew = false;
    // Only the last button, mixed, is on.
    std::array<bool, 4> setButtons{false, false, false, true};
    int32_t share = 20;
    PoolFields fields = PoolFields::defaults();
    bool umlautsOwnCodes = false;
    bool filter = true;
    bool sortFiltered = true;
    SpeedVariation variation = SpeedVariation::Off;
    int16_t variationTarget = 30;
    int16_t variationInterval = 60;
    /// The course, its cells as the settings file holds them.
    LessonTable lessons;
    RendererSettings renderer;
    BandConditions band;
};

FileSettings readSettingsFile(const IniFile& ini)
{
    FileSettings s;
    auto b = [&](const char16_t* section, const char16_t* key, bool fallback) {
        return ini.readBool(QStringView(section), QStringView(key), fallback);
    };
    // A value for a spin edit is limited to its range, as the edit limits
    // it (a stored 1000 BpM is 600); a state or a choice outside its values
    // changes nothing, so the default stays.
    auto n = [&](const char16_t* section, const char16_t* key, int32_t fallback, int32_t lo, int32_t hi) {
        // Both limits are included, and a missing key gives the fallback, which has to lie within
        // them to arrive unchanged.
        return std::clamp(ini.readInteger(QStringView(section), QStringView(key), fallback), lo, hi);
    };
    // Unlike n, this does not move a stray value to the nearest limit: a stored timbre of 9 with
    // the range 1 to 4 gives the fallback 1, not 4.
    auto choice = [&](const char16_t* section, const char16_t* key, int32_t fallback, int32_t lo, int32_t hi) {
        const int32_t v = ini.readInteger(QStringView(section), QStringView(key), fallback);
        return v < lo || v > hi ? fallback : v;
    };
    const char16_t* all = u"Allgemein";
    const char16_t* mode = u"Betriebsart";
    const char16_t* rhythm = u"Rhythmus";
    const char16_t* pool = u"Zeichenvorrat";
    const char16_t* prefs = u"Einstellungen";
    // The limits also make the narrowing harmless: 600 and, further down, 1800 fit into 16 bits.
    s.speedBpm = int16_t(n(all, u"BpM", 30, 10, 600));
    s.sound.toneHz = n(all, u"Ton", 666, 30, 6600);
    s.variationTarget = int16_t(n(all, u"DeltaBpM", 30, 10, 600));
    s.variationInterval = int16_t(n(all, u"DeltaSek", 60, 10, 1800));
    switch (choice(all, u"Tempo ändern", 0, 0, 2)) {
    case 1: s.variation = SpeedVariation::Continuous; break;
    case 2: s.variation = SpeedVariation::Once; break;
    default: s.variation = SpeedVariation::Off; break;
    }
    // The same key name occurs in two sections: here it is the switch for separate umlaut codes,
    // in the section of the character sets it is the text of a field.
    s.umlautsOwnCodes = b(mode, u"Umlaute", false);
    // The mode radio buttons: a later one of the group wins, as in the window.
    if (b(mode, u"Fünfergruppen", true)) s.mode = PracticeMode::CharacterGroups;
    if (b(mode, u"einfach", false)) s.mode = PracticeMode::LetterGroups;
    if (b(mode, u"Pseudorufzeichen", false)) s.mode = PracticeMode::PseudoCallsigns;
    // The random variant is looked at only when plain text is chosen; on its own it does not
    // change the mode.
    if (b(mode, u"Klartext", false))
        s.mode = b(mode, u"Zufallsklartext", false) ? PracticeMode::RandomPlainText : PracticeMode::PlainText;
    if (b(mode, u"Datei", false)) s.mode = PracticeMode::FileText;
    s.filter = b(mode, u"Filter", true);
    s.sortFiltered = b(prefs, u"FilterSort", true);
    const bool allCharacters = b(mode, u"Alle Zeichen", true);
    s.stressNew = b(mode, u"Lektion Neu", false);
    // The lesson number counts only when "Alle Zeichen" is off and one of the two lesson choices
    // is on; otherwise lesson stays 0. As "Alle Zeichen" defaults to true, a file without that key
    // uses all characters, whatever lesson number it holds.
    if (!allCharacters && (b(mode, u"Bis Lektion", false) || s.stressNew))
        s.lesson = n(mode, u"Lektion", 1, 1, 20);
    const bool set1 = b(mode, u"Menge1", false), set2 = b(mode, u"Menge2", false);
    const bool separate = b(mode, u"getrennt", false), mixed = b(mode, u"gemischt", true);
    // With all four stored as false the default, mixed, remains. If several are true, the later
    // button wins, so exactly one is on in the end: set 2 and separate together give separate.
    if (set1 || set2 || separate || mixed) {
        s.setButtons = {false, false, false, false};
        if (mixed) s.setButtons[3] = true;
        else if (separate) s.setButtons[2] = true;
        else if (set2) s.setButtons[1] = true;
        else s.setButtons[0] = true;
    }
    s.share = n(mode, u"Anteil", 20, 0, 100);
    // The key speaks of groups, but the value is the run's length in seconds.
    s.seconds = n(mode, u"Gruppenzahl", 60, 1, 3600);
    s.rhythm.ratioPercent = n(rhythm, u"Tastverhältnis", 50, 10, 90);
    s.rhythm.dashPercent = n(rhythm, u"Strichlänge", 300, 150, 900);
    s.rhythm.charSpacePercent = n(rhythm, u"Zeichenabstand", 300, 150, 4000);
    s.rhythm.wordSpacePercent = n(rhythm, u"Wortabstand", 700, 300, 30000);
    s.rhythm.lerngerecht = b(rhythm, u"lerngerecht", true);
    // The loop below pairs these keys with the fields by position, so their order must match the
    // field indices.
    const std::array<const char16_t*, kPoolFields> fieldKeys{u"Buchstaben", u"Umlaute", u"Ziffern", u"Satzzeichen",
                                                             u"Sonderzeichen"};
    // A field the file does not hold is what the program then shows: the
    // defaults of its settings, whose punctuation is ".,/=?" (the button
    // "Vorgabe" gives ".,?/=").
    s.fields.text[FieldPunctuation] = ".,/=?";
    for (size_t i = 0; i < kPoolFields; ++i) {
        // The settings file works with Unicode text and the fields with Windows-1252 bytes, so the
        // default is decoded for the call and the result encoded again. The cut at 255 bytes is
        // therefore a cut at 255 characters.
        const QString fallback = cp1252::decode(std::string_view(s.fields.text[i]));
        s.fields.text[i] = cp1252::encodeToString(ini.readString(QStringView(pool), QStringView(fieldKeys[i]), fallback))
                               .substr(0, 255);
    }
    // The course's cells ("Lektion1Bu", "Lektion1Zi", "Lektion1SZ", ...), as
    // the program reads them into its lesson table.
    const std::array<const char*, 3> cellSuffixes{"Bu", "Zi", "SZ"};
    // Runs parallel to the suffixes above: the same index must name the same cell in both arrays.
    const std::array<LessonTable::Cell, 3> cells{LessonTable::Letters, LessonTable::Digits, LessonTable::Signs};
    for (int lesson = 1; lesson <= LessonTable::kLessons; ++lesson) {
        for (size_t c = 0; c < cells.size(); ++c) {
            const QString key = QStringLiteral("Lektion%1").arg(lesson) + QString::fromLatin1(cellSuffixes[c]);
            // The built-in cell is the fallback, so a file that holds only "Lektion7Zi" changes
            // the digits of lesson 7 and leaves the rest of the course alone.
            const QString fallback = cp1252::decode(std::string_view(s.lessons.cell(lesson, cells[c])));
            s.lessons.setCell(lesson, cells[c], cp1252::encodeToString(ini.readString(QStringView(pool), key, fallback)));
        }
    }
    // One bit for each of the five fields, the lowest for the first. The default 1 puts the
    // letters into set 1; the default 12 is 4 + 8, bits 2 and 3, and puts digits and punctuation
    // into set 2. The largest value, 31, has all five bits set.
    const int32_t zv1 = choice(pool, u"ZV1", 1, 0, 31), zv2 = choice(pool, u"ZV2", 12, 0, 31);
    for (size_t i = 0; i < kPoolFields; ++i) {
        s.fields.set1[i] = (zv1 >> i) & 1;
        s.fields.set2[i] = (zv2 >> i) & 1;
    }
    s.sound.blaster = b(prefs, u"Blaster", false);
    s.sound.attack = n(prefs, u"Attack", 4, 0, 15);
    s.sound.release = n(prefs, u"Release", 4, 0, 15);
    s.sound.volume = n(prefs, u"Lautstärke", 15, 0, 15);
    // In this section the key means the timbre; under "Allgemein" the same key holds the pitch in
    // Hz.
    s.sound.timbre = choice(prefs, u"Ton", 1, 1, 4);
    s.renderer = readRendererSettings(ini);
    s.band = readBandConditions(ini);
    return s;
}

/// The editor text of the text modes: the lines of the file as the editor
/// holds them once it has loaded the file, and as the window's word list
/// takes them.
std::optional<std::vector<std::string>> readEditorLines(const std::string& path, std::string& error)
{
    const std::optional<QByteArray> bytes = readRenderTextFile(path, error);   // at most 64 MB
    // The reason is already in error, which the caller prints.
    if (!bytes)
        return std::nullopt;
    return EditorLinesOfFile(*bytes);
}

/// The check log as the check page saves it: its shown lines (wrapped as
/// the page's field wraps them), each followed by CR LF, in Windows-1252.
std::string savedLogText(CheckLogBuffer& log)
{
    return LinesWithCrLf(ShownLines(log.textForCheckPage()));
}


/// Ctrl+C, kill and a closed terminal held back while it lives.
class SignalsHeld {
public:
    // Blocked signals are not lost but stay pending. The mask in force before is kept in old_ for
    // the destructor.
    SignalsHeld()
    {
        sigset_t block;
        sigemptyset(&block);
        sigaddset(&block, SIGINT);
        sigaddset(&block, SIGTERM);
        sigaddset(&block, SIGHUP);
        sigprocmask(SIG_BLOCK, &block, &old_);
    }
    // Puts the earlier mask back instead of unblocking the three signals, so one that was already
    // blocked before stays blocked. A pending signal is delivered from here on.
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
    // A copy would restore the mask a second time, possibly while the original still needs the
    // signals held.
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t old_{};
};
} // namespace

bool IsPracticeRender(const std::vector<std::string>& args)
{
    // A settings file brings its practice mode along.
    for (const std::string& a : args)
        if (a == "--mode" || a == "--settings")
            return true;
    return false;
}

// The value finally used is the last one laid down: FileSettings' own default, then the settings
// file, then the command line. Once the sound file is open, failures of the run and of the log's
// preparation must call abandon before returning.
int RunPracticeRender(const std::vector<std::string>& args)
{
    SplitArgs split = splitArguments(args);
    if (!split.error.empty())
        return badInput(split.error);
    PracticeOptions& p = split.practice;
    if (p.help) {
        std::cout << RenderUsage() << "\n" << PracticeRenderUsage();
        return 0;
    }

    FileSettings s;
    if (p.settings) {
        IniFile::LoadStatus status{};
        const IniFile ini = IniFile::load(QString::fromStdString(*p.settings), &status);
        // Anything but a successful read is refused; a mistyped path would otherwise lead to a run
        // with default settings.
        if (status != IniFile::LoadStatus::Read)
            return badInput("cannot read the settings file " + *p.settings);
        s = readSettingsFile(ini);
    }
    // The keying options of plain render, over the settings file's.
    std::vector<std::string> keying = split.keying;
    bool speedGiven = false;
    // The speed option is recognised by its name, so a speed that equals the default of plain
    // render still replaces the one in the settings file.
    for (const std::string& a : keying)
        speedGiven = speedGiven || a == "--bpm" || a == "--wpm";
    // The practice supplies its own words, so the parser gets an empty text. There can be no
    // second --text, as splitArguments refuses it.
    keying.push_back("--text");
    keying.push_back("");
    ParsedRender parsed = ParseRenderOptions(keying);
    if (!parsed.error.empty())
        return badInput(parsed.error);
    const RenderOptions& r = parsed.options;
    // Parsing a minimal command line yields the defaults of plain render, so they need not be
    // repeated here. The output name "x" only completes that command line; nothing is written to
    // it.
    if (p.settings) {
        // Only what the command line gave replaces the settings file's values.
        RenderOptions defaults = ParseRenderOptions({"--text", "", "--out", "x"}).options;
        if (speedGiven)
            s.speedBpm = r.speedBpm;
        if (!(r.rhythm == defaults.rhythm))
            s.rhythm = r.rhythm;
        if (r.sound.toneHz != defaults.sound.toneHz) s.sound.toneHz = r.sound.toneHz;
        if (r.sound.blaster) s.sound.blaster = true;
        if (r.sound.timbre != defaults.sound.timbre) s.sound.timbre = r.sound.timbre;
        if (r.sound.attack != defaults.sound.attack) s.sound.attack = r.sound.attack;
        if (r.sound.release != defaults.sound.release) s.sound.release = r.sound.release;
        if (r.sound.volume != defaults.sound.volume) s.sound.volume = r.sound.volume;
    } else {
        // Without a settings file the values follow plain render and the usage text, not the
        // program's settings: groups come from set 1 instead of a mixture, the filter is off, and
        // umlauts have their own codes. The duration and the share keep the values of
        // FileSettings.
        s.speedBpm = r.speedBpm;
        s.rhythm = r.rhythm;
        s.sound = r.sound;
        s.lesson = 0;
        s.setButtons = {true, false, false, false};
        s.filter = false;
        s.umlautsOwnCodes = true;
    }
    // From here on the options apply with or without a settings file; one that was not given
    // leaves the value beneath it in place.
    if (r.fmCore) s.renderer.fmCore = *r.fmCore;
    s.band = r.band.applyTo(s.band);
    if (r.softEdgesMs) s.renderer.softEdgesMs = *r.softEdgesMs;
    if (p.mode) s.mode = *p.mode;
    if (p.seconds) s.seconds = *p.seconds;
    if (p.share) s.share = *p.share;
    if (p.setButtons) s.setButtons = *p.setButtons;
    if (p.lesson) {
        s.lesson = *p.lesson;
        // A stress on the new characters stored in the file belongs to the file's own lesson, not
        // to the one chosen here.
        s.stressNew = false;
        // In the text modes a lesson acts through the filter: only words of
        // its characters are sent.
        if (!p.settings)
            s.filter = true;
    }
    // This must follow the lesson step: "--lesson 5 --filter off" then ends with the filter off,
    // though the lesson had turned it on.
    if (p.filter) s.filter = *p.filter;
    if (p.filterSort) s.sortFiltered = *p.filterSort;

    // Both would write the same set fields. Only a lesson from the command line counts; one from
    // the settings file may be combined with free sets.
    if (p.lesson && (p.set1 || p.set2))
        return badInput("give a lesson or free sets (--set1/--set2), not both");
    // The merged values are tested, so the clash is also found when the lesson comes from the
    // settings file and the mode from the command line: a stored lesson 5 with callsigns is
    // refused.
    if (s.lesson != 0 && s.mode != PracticeMode::CharacterGroups && s.mode != PracticeMode::PlainText
        && s.mode != PracticeMode::RandomPlainText)
        return badInput("a lesson is practised in groups or text modes only");
    // A settings file does not supply the name of the text file, so it has to be given even if the
    // mode came from there.
    if (s.mode == PracticeMode::FileText && !p.file)
        return badInput("--mode file needs --file FILE");
    if ((s.mode == PracticeMode::PlainText || s.mode == PracticeMode::RandomPlainText) && !p.textFile)
        return badInput("the text modes need the editor text as --text-file FILE");

    // A lesson chosen here rewrites the set fields, as choosing it in the
    // window does. The lesson of a settings file does not: the window reads
    // the fields as they were saved, edited ones too, and draws from them.
    if (p.lesson)
        s.fields = ApplyLesson(s.lessons, s.lesson, s.stressNew, s.fields.text[FieldUmlauts]);
    // The characters borrow the letters field, whatever they are. Set 1 is then that field alone,
    // and set 2 must give it up, or the same characters would be in both sets.
    if (p.set1) {
        s.fields.text[FieldLetters] = *p.set1;
        s.fields.set1 = {true, false, false, false, false};
        s.fields.set2[FieldLetters] = false;
    }
    // Likewise set 2 borrows the digits field and gets nothing else; set 1 loses digits and
    // punctuation. With "--set1 abc --set2 12" set 1 is abc and set 2 is 12. With --set2 alone,
    // set 1 keeps its other fields.
    if (p.set2) {
        s.fields.text[FieldDigits] = *p.set2;
        s.fields.text[FieldPunctuation].clear();
        s.fields.set2 = {false, false, true, false, false};
        s.fields.set1[FieldDigits] = s.fields.set1[FieldPunctuation] = false;
    }

    // The clock is virtual, so the run need not last as long as its sound. The sink starts at the
    // clock's present time, which puts the first sample and the first timer tick on the same time
    // scale.
    VirtualTimerService timers;
    OfflineSoundSink sound(timers.nowMs());
    EmulatedPc pc(timers, sound, EmulatedPc::kDefaultCardBase);
    pc.selectFmCore(s.renderer.fmCore);
    pc.selectSoftEdges(uint8_t(s.renderer.softEdgesMs));
    HeadlessPractice practice(timers, pc);
    practice.speedBpm = s.speedBpm;
    practice.rhythm = s.rhythm;
    practice.sound = s.sound;
    practice.durationSec = s.seconds;
    practice.share = s.share;
    practice.fields = s.fields;
    practice.setButtons = s.setButtons;
    practice.book.variation = s.variation;
    practice.book.variationTargetBpm = s.variationTarget;
    practice.book.variationIntervalSec = s.variationInterval;
    // The word list below gets the same umlaut setting, so that words are chosen by the rule they
    // are keyed by.
    practice.engine.tables.ApplyUmlautSetting(s.umlautsOwnCodes);
    practice.band = s.band;

    // Stays empty in the modes that make up their own text or read it from a file.
    std::vector<std::string> words;
    if (s.mode == PracticeMode::PlainText || s.mode == PracticeMode::RandomPlainText) {
        std::string error;
        auto lines = readEditorLines(*p.textFile, error);
        if (!lines)
            return badInput(error);
        // Built from the fields after lesson and free sets have been applied, so the filter admits
        // the characters the command line asked for.
        const CharacterPools pools = BuildCharacterPools(s.fields);
        WordListOptions options;
        options.filter = s.filter;
        options.sortFiltered = s.sortFiltered;
        options.umlautsOwnCodes = s.umlautsOwnCodes;
        words = BuildWordList(*lines, pools.pool1, pools.pool2, options);
        // A filter that lets no word through ends here too, before an output file exists.
        if (words.empty())
            return badInput("the editor text " + *p.textFile + " holds no word to send");
    }
    std::unique_ptr<PracticeFile> file;
    if (s.mode == PracticeMode::FileText) {
        // The two known reasons get a message of their own; any other failure shows only as a null
        // pointer and is reported last.
        PracticeFile::OpenFailure why{};
        file = PracticeFile::open(QString::fromStdString(*p.file), &why);
        if (why == PracticeFile::OpenFailure::NotAFileOrPipe)
            return badInput(*p.file + " is neither a regular file nor a pipe");
        if (why == PracticeFile::OpenFailure::PipeTooLarge)
            return badInput(*p.file + " sends more than 64 MB; text files up to 64 MB can be keyed");
        if (!file)
            return badInput("cannot read " + *p.file);
    }

    // As at the program's start: the synthesiser on the card's base, reset,
    // detected and loaded.
    practice.engine.tone.settleCardAddress({});
    practice.engine.tone.InitSynth();
    practice.engine.tone.ComputeFmFrequency(s.sound.toneHz);
    practice.engine.tone.ResetAndDetect();

    // Given explicitly, the seed makes the run repeatable; otherwise the system clock's count
    // makes runs differ.
    const uint64_t seed = p.seed ? *p.seed
                                 : uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
    if (r.outPath.empty())
        return badInput("--out is missing: where should the WAV file go?");
    // The sound is streamed into the file as the run keys it, so memory stays
    // small however long the run; the file appears under its name only when
    // it is complete.
    // Ctrl+C or kill removes the temporary file.
    TemporaryFileGuard guard;
    // ParseRenderOptions refused an extension of no known format.
    const std::unique_ptr<AudioStreamWriter> soundFile
        = makeAudioStreamWriter(r.outPath, audioFileFormatFor(r.outPath).value_or(AudioFileFormat::Wav),
                                RunSoundTitle(s.mode, s.lesson, s.speedBpm));
    AudioStreamWriter& writer = *soundFile;
    writer.setHighestFrequencyHz(s.band.highestFrequencyHz(s.sound.toneHz));
    if (auto error = openGuarded(writer, guard))
        return badInput(*error);
    // Lives outside the callback because it has three users: the callback notes the first failure
    // in it, skips later blocks because of it, and the code after the run reports it.
    std::optional<std::string> writeError;
    sound.streamTo([&](const float* frames, size_t count) {
        if (writeError)
            return;
        writeError = writer.write(frames, count);
        // The callback cannot end the run itself, so it asks the engine to stop and the run
        // returns early.
        if (writeError)
            practice.engine.state.stopRequested = true;   // the rest need not be keyed
    });
    // The file pointer is null except in file mode, and the word list is empty except in the text
    // modes.
    const RunEnd end = practice.run(s.mode, seed, words, 0, file.get());
    // The sound so far is incomplete, so it is abandoned and never gets the output name.
    if (end == RunEnd::ReadError) {
        writer.abandon();
        return badInput("reading " + *p.file + " failed during the run");
    }
    // The run ends with its last key-up, and the extra 300 ms let the release fade. Rendering them
    // goes through the callback again and can fail too, so writeError is tested once more
    // afterwards.
    if (!writeError)
        sound.renderUntil(timers.nowMs() + kRenderTailMs);
    if (writeError) {
        writer.abandon();
        return badInput(*writeError);
    }
    // Without a log there is no pair to keep together, and the sound can take its name at once.
    if (!p.log) {
        if (std::optional<std::string> error = writer.finish())
            return badInput(*error);
        return 0;
    }

    // The sound and its log as a pair: both are written completely beside
    // their names first; then the old log goes, the sound takes its name and
    // the log last. Whenever the process ends, a sound and a log found side
    // by side come from the same run. From here until both have their names
    // a Ctrl+C or kill waits, and the process then ends with both in place.
    SignalsHeld held;
    // Only completes the data under the temporary name; the old sound file stays in place until
    // finish is called below.
    if (std::optional<std::string> error = writer.complete())
        return badInput(*error);
    PreparedFile logFile;
    QString logError;
    const std::string text = savedLogText(practice.log);
    // The log is written in full beside its name and not yet visible under it. If that fails, the
    // old sound and the old log are both still there, and only the new sound has to be abandoned.
    if (!logFile.prepare(QString::fromStdString(*p.log), QByteArray(text.data(), qsizetype(text.size())), &logError,
                         [](SaveStep step) {
                             if (step == SaveStep::Synced)
                                 stopIfAsked("LogSynced");
                         })) {
        writer.abandon();
        return badInput("cannot write " + *p.log + ": " + logError.toStdString());
    }
    // A log that does not exist yet is no error. The code is copied at once, because abandon may
    // change errno before the message is put together.
    if (::unlink(logFile.finalName().constData()) != 0 && errno != ENOENT) {
        const int code = errno;
        writer.abandon();
        return badInput("cannot replace " + *p.log + ": " + std::strerror(code));
    }
    stopIfAsked("OldLogRemoved");
    // The old log is gone by now, so if this fails, the sound under the output name has no log
    // beside it instead of one from another run.
    if (std::optional<std::string> error = writer.finish())
        return badInput(*error);
    // Has to stay the last change: a log appearing before its sound would for a moment stand
    // beside the previous run's file.
    if (!logFile.commit(&logError))
        return badInput("cannot write " + *p.log + ": " + logError.toStdString());
    stopIfAsked("LogRenamed");
    return 0;
}

// Ranges and defaults are written out by hand here. They repeat the limits in splitArguments and
// the values set in RunPracticeRender, so a change there needs one here.
std::string PracticeRenderUsage()
{
    return R"(Usage: quillbox-cli render --mode MODE --out FILE.wav [options]

Keys a whole practice run as the program does: KA, the practice text for the
run's duration (whole groups, words or callsigns), the closing space and AR,
through the program's own run controller. The keying options above apply.

  --mode MODE          groups (five characters of the sets), letters (five
                       letters, vowels and consonants alternating), callsigns,
                       text (the editor text in order), random-text (its
                       words at random) or file (a text file as it is)
  --seconds N          the run's duration, 1..3600 (default 60)
  --seed N             the random draws of the run, its text and its band
                       (default: from the clock); the same seed and settings
                       give the same bytes
  --lesson N           the characters of lesson N of the course (1..18; 19 all
                       characters, 20 all characters plus); without it all
                       characters; groups and text modes only. The text
                       modes then send only the words made of the lesson's
                       characters: --lesson turns the filter on
  --set 1|2|separate|mixed
                       which set the groups are drawn from (default 1)
  --share P            the share of set 2 in percent, 0..100 (default 20)
  --set1 CHARS         the characters of set 1 (default a..z)
  --set2 CHARS         the characters of set 2 (default 0..9 and .,?/=)
  --text-file FILE     the editor text of the text modes (UTF-8, or
                       Windows-1252 when not valid UTF-8)
  --filter on|off      the text modes send only the words made of the sets'
                       characters (those of the lesson, or --set1 and --set2),
                       as the program's "Filter" (default off; on with
                       --lesson; with --settings the file's)
  --filter-sort on|off the filtered words in alphabetical order, each once,
                       as the program's "always sort filtered text" (default
                       on; with --settings the file's); off keeps their order
  --file FILE          the text file of file mode
  --settings FILE      take every setting from this settings file
                       (Quillbox.INI), the practice mode too (then --mode may
                       be left out); options given as well override it. Its
                       set fields are used as saved, edited ones too; a
                       lesson is applied to them only when --lesson is given
  --log FILE           write the run's check log as the check page saves it
                       (Windows-1252, CR LF). The WAV and the log are a pair:
                       both are written in full under temporary names first,
                       then the old log is removed, the WAV takes its name and
                       the log comes last. A WAV with its log beside it is
                       always from the same run; a WAV without its log may be
                       from a run stopped as its files took their names.

Bad input prints one line and exits with status 2; neither the WAV nor the log
file is left behind.
)";
}
