/*
 * Plays recorded lever edges through a PaddleKeyer and prints the lengths of the marks and gaps
 * that result. RunKeyerCommand parses the options and chooses the stream; keyLevers then reads it
 * line by line, checks each edge with parseLine and hands it to the keyer with its time. The keyer
 * answers through a callback for every key edge, and the callback prints the interval that has
 * just ended. Output therefore appears while input is still being read, and intervals printed
 * before a bad line stay printed.
 */
#include "cli/KeyerCommand.h"

#include "cli/BadInput.h"

#include "engine/ElementTiming.h"
#include "keying/PaddleKeyer.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

namespace {

int bad(const std::string& message)
{
    return badInput(message, "quillbox-cli keyer");
}

// The whole string must be the number: from_chars stops at the first foreign character, so "12x"
// fails on the end pointer. A leading plus sign or blank is not accepted, and a value too large
// for 32 bits comes back as an error code.
std::optional<int32_t> wholeNumber(const std::string& s, int32_t min, int32_t max)
{
    int32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v < min || v > max)
        return std::nullopt;
    return v;
}

// The longest line read; a longer one (or a file without line ends, such as
// /dev/zero) is refused instead of being gathered without bound.
constexpr std::streamsize kMaxLine = 256;

// Lever edges more than a day apart are not a keying session.
constexpr double kMaxTimeMs = 86400000.0;

struct Options {
    KeyerMode mode = KeyerMode::IambicB;
    // In BpM, five to one WpM: 200 BpM is 40 WpM.
    int16_t speedBpm = 200;
    RhythmSettings rhythm;
    std::string input;   // empty or "-": standard input
};

/// Parses the options; an error message, or nothing when they are good.
std::optional<std::string> parseOptions(const std::vector<std::string>& args, Options& o)
{
    bool speedGiven = false;
    bool inputGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        // Moves on to the next argument only if there is one. A missing value and a bad one both
        // give nothing, and the caller answers both with the same message about the range.
        auto number = [&](int32_t min, int32_t max) -> std::optional<int32_t> {
            if (!hasValue)
                return std::nullopt;
            return wholeNumber(args[++i], min, max);
        };
        // The option's name is still right after number() has advanced i, since a refers to the
        // argument the pass began with.
        auto range = [&](int32_t min, int32_t max) {
            return a + " takes a whole number " + std::to_string(min) + ".." + std::to_string(max);
        };
        if (a == "--mode") {
            if (!hasValue)
                return std::string("--mode takes iambic-a, iambic-b, ultimatic, bug or single");
            const std::optional<KeyerMode> m = KeyerModeFromName(args[++i]);
            if (!m)
                return "unknown keyer mode \"" + args[i] + "\" (iambic-a, iambic-b, ultimatic, bug or single)";
            o.mode = *m;
        } else if (a == "--wpm" || a == "--bpm") {
            if (speedGiven)
                return std::string("give the speed once, as --bpm or --wpm");
            speedGiven = true;
            const bool wpm = a == "--wpm";
            // Both ranges describe the same speeds: 2 to 120 WpM times 5 is 10 to 600 BpM, which
            // also fits the 16-bit field.
            const std::optional<int32_t> v = wpm ? number(2, 120) : number(10, 600);
            if (!v)
                return wpm ? range(2, 120) : range(10, 600);
            o.speedBpm = int16_t(wpm ? *v * 5 : *v);
        } else if (a == "--ratio") {
            const std::optional<int32_t> v = number(10, 90);
            if (!v)
                return range(10, 90);
            o.rhythm.ratioPercent = *v;
        } else if (a == "--dash") {
            const std::optional<int32_t> v = number(150, 900);
            if (!v)
                return range(150, 900);
            o.rhythm.dashPercent = *v;
        } else if (a == "--farnsworth") {
            // The value is looked at before i moves; hasValue must be tested first, as args[i + 1]
            // may not exist.
            if (!hasValue || (args[i + 1] != "on" && args[i + 1] != "off"))
                return std::string("--farnsworth takes on or off");
            o.rhythm.lerngerecht = args[++i] == "on";
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return "unknown option \"" + a + "\" (see quillbox-cli keyer --help)";
        } else {
            // A flag of its own is needed because an empty argument also counts as the one input,
            // though it leaves o.input empty and so means standard input.
            if (inputGiven)
                return std::string("one input file at most (see quillbox-cli keyer --help)");
            inputGiven = true;
            o.input = a;
        }
    }
    return std::nullopt;
}

struct Edge {
    double atMs = 0;
    Lever lever = Lever::Dit;
    bool down = false;
};

/// One line of lever edges: an edge, nothing (blank or comment), or an error.
std::optional<std::string> parseLine(const std::string& line, std::optional<Edge>& edge)
{
    // Cleared first, so that a blank or comment line returns with neither an edge nor an error.
    edge.reset();
    // Without a '#' find returns npos, and substr then takes the whole line.
    std::istringstream in(line.substr(0, line.find('#')));
    std::string time, lever, state, extra;
    if (!(in >> time))
        return std::nullopt;
    // Exactly three words are allowed: a fourth one makes the line an error instead of being
    // dropped.
    if (!(in >> lever >> state) || (in >> extra))
        return std::string("expected a time in ms, dit or dah, and down or up");
    Edge e;
    // stod is content with a number at the start, so the count of characters used is compared with
    // the length: "12ms" uses 2 of 4 and is refused. After an exception the count is 0, which
    // never matches, since the word is not empty.
    size_t used = 0;
    try {
        e.atMs = std::stod(time, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // stod also reads "nan" and "inf". NaN would pass both comparisons with the limits, hence the
    // separate test for a finite value.
    if (used != time.size() || !std::isfinite(e.atMs) || e.atMs < 0 || e.atMs > kMaxTimeMs)
        return "\"" + time + "\" is not a time in ms from 0 to a day";
    if (lever != "dit" && lever != "dah")
        return "\"" + lever + "\" is not a lever (dit or dah)";
    if (state != "down" && state != "up")
        return "\"" + state + "\" is not down or up";
    e.lever = lever == "dit" ? Lever::Dit : Lever::Dah;
    e.down = state == "down";
    edge = e;
    return std::nullopt;
}

int keyLevers(std::istream& in, const Options& o)
{
    RhythmSettings rhythm = o.rhythm;
    ElementTiming timing;
    RecomputeTiming(o.speedBpm, rhythm, timing);

    // Every key edge ends the interval since the one before: print it at once.
    std::optional<int64_t> lastEdgeMs;
    PaddleKeyer keyer(o.mode, KeyerTimingOf(timing), [&](bool down, int64_t atMs) {
        // The first key edge only sets the reference, so no leading gap is printed. A press ends a
        // gap and a release ends a mark: edges at 0 down, 60 up and 120 down print 60 and then
        // -60.
        if (lastEdgeMs)
            std::cout << (down ? -(atMs - *lastEdgeMs) : atMs - *lastEdgeMs) << "\n";
        lastEdgeMs = atMs;
    });

    int64_t lastMs = 0;
    // Room for 256 characters and the closing zero that getline adds.
    char buffer[kMaxLine + 1];
    for (long lineNo = 1;; ++lineNo) {
        in.getline(buffer, sizeof buffer);
        // A full buffer sets only the fail bit, while the end of the input sets the eof bit as
        // well. Testing for fail alone would report an ordinary end as a line that is too long.
        if (in.fail() && !in.eof() && !in.bad())
            return bad("line " + std::to_string(lineNo) + " is longer than " + std::to_string(kMaxLine)
                       + " characters");
        if (in.bad())
            return bad("cannot read the input");
        // Nothing was read after the last line end, so there is no further line. A last line
        // without a line end has a count above 0 and is still keyed; the check at the bottom of
        // the loop then ends it.
        if (in.eof() && in.gcount() == 0)
            break;
        std::optional<Edge> edge;
        if (std::optional<std::string> error = parseLine(buffer, edge))
            return bad("line " + std::to_string(lineNo) + ": " + *error);
        if (edge) {
            const int64_t at = std::llround(edge->atMs);
            // The rounded times are compared, and equal ones are allowed: both levers may move in
            // the same millisecond.
            if (at < lastMs)
                return bad("line " + std::to_string(lineNo) + ": the time goes back (" + std::to_string(at)
                           + " ms after " + std::to_string(lastMs) + " ms)");
            // An edge must change its lever's state, and the keyer itself is asked for that state,
            // so no second copy has to be kept in step.
            if (keyer.leverDown(edge->lever) == edge->down)
                return bad("line " + std::to_string(lineNo) + ": the " + (edge->lever == Lever::Dit ? "dit" : "dah")
                           + " lever is already " + (edge->down ? "down" : "up"));
            lastMs = at;
            keyer.lever(edge->lever, edge->down, at);
        }
        if (in.eof())
            break;
    }
    // Levers still held when the input ends are let go at its last time. The
    // output ends with the last mark: decode ends the last character by the
    // pause after it.
    keyer.lever(Lever::Dit, false, lastMs);
    keyer.lever(Lever::Dah, false, lastMs);
    // What is still running or owed after the release is keyed by stepping from one due time to
    // the next. The levers must be up before this: a held one would keep producing elements and
    // the loop would not end.
    while (const std::optional<int64_t> due = keyer.nextDueMs())
        keyer.advance(*due);
    std::cout.flush();
    // The stream's state is checked after the flush, so that a full disk or a closed pipe shows up
    // in the exit status.
    return std::cout ? 0 : bad("cannot write the output");
}

} // namespace

std::string KeyerUsage()
{
    return "quillbox-cli keyer [--mode MODE] [--wpm N | --bpm N] [--ratio P] [--dash P]\n"
           "                   [--farnsworth on|off] [FILE]\n"
           "  Keys the lever edges of a paddle through the keyer and prints the marks and\n"
           "  gaps it keys in the interval format of decode (a positive number of ms for\n"
           "  a mark, a negative one for a gap), one a line as soon as each is keyed, so\n"
           "  the two can be piped together. Input: one edge a line, the time in ms\n"
           "  (fractions are rounded), dit or dah, down or up; '#' starts a comment;\n"
           "  times never go back. Levers still down at the end are let go at the last\n"
           "  time. Reads FILE, or standard input without one or with \"-\".\n"
           "  MODE: iambic-a (squeeze alternates; letting go ends with the element in\n"
           "  progress), iambic-b (the default; as iambic-a, and letting go of a squeeze\n"
           "  adds the opposite element), ultimatic (squeezed, the lever pressed last\n"
           "  repeats), bug (the dit lever makes dots, the dah lever is a straight key),\n"
           "  single (no squeeze: the lever whose element runs keeps it while held).\n"
           "  Dots, dashes and element gaps follow the speed (default 200 BpM) and the\n"
           "  rhythm options as in render. Bad input: one line naming the line, exit 2.\n"
           "  Example: printf '0 dit down\\n0 dah down\\n500 dit up\\n500 dah up\\n' \\\n"
           "             | quillbox-cli keyer --wpm 20 | quillbox-cli decode\n";
}

int RunKeyerCommand(const std::vector<std::string>& args)
{
    // Help is answered only when it is the sole argument; beside others it is refused as an
    // unknown option.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << KeyerUsage();
        return 0;
    }
    Options o;
    if (std::optional<std::string> error = parseOptions(args, o))
        return bad(*error);
    if (o.input.empty() || o.input == "-")
        return keyLevers(std::cin, o);
    std::ifstream file(o.input);
    if (!file)
        return bad("cannot read " + o.input);
    return keyLevers(file, o);
}
