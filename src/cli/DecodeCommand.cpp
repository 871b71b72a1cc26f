/*
 * Reads mark and gap lengths, decodes them to text and prints the result with the threshold and
 * the speed. RunDecodeCommand sorts the arguments, then passes each interval from the reader
 * straight to the decoder, and asks the decoder for its result only when the input has ended
 * without an error. With --fist the intervals are also collected, and PrintFist reports the
 * statistics measured over them. Errors leave through bad, before any result is printed.
 */
#include "cli/DecodeCommand.h"

#include "cli/BadInput.h"

#include "keying/FistStatistics.h"
#include "keying/KeyIntervals.h"
#include "platform/Cp1252.h"

#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>

namespace {

int bad(const std::string& message)
{
    return badInput(message, "quillbox-cli decode");
}

// All three values are passed to snprintf whatever the format uses; surplus ones are ignored. They
// are doubles, so a count must be printed with %.0f and not %d. Text beyond 159 characters is cut
// off.
std::string Format(const char* format, double a, double b = 0, double c = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// The fist of the intervals, as the page "Geben" shows it after send mode.
void PrintFist(const FistStatistics& fist)
{
    std::cout << "fist, in units of the measured unit (ideal in brackets):\n";
    // The position of a name is cast to FistKind below, so this order must follow the enumeration.
    const char* const names[kFistKinds] = {"dots", "dashes", "element gaps", "character gaps", "word gaps"};
    for (size_t k = 0; k < kFistKinds; ++k) {
        const FistStatistics::Kind& kind = fist.kind(FistKind(k));
        std::cout << "  " << std::left << std::setw(15) << names[k] << std::right << std::setw(5) << kind.count;
        // A kind that never occurred has no mean or spread to show: its line ends after the count
        // 0, and the histogram is left out too.
        if (kind.count)
            std::cout << Format("  mean %.2f (%.2f)  spread %.2f", kind.meanUnits, fist.idealUnits(FistKind(k)),
                                kind.spreadUnits)
                      << Format(" (%.0f %%)", 100 * kind.relativeSpread());
        std::cout << "\n";
        if (!kind.count)
            continue;
        std::cout << "    histogram:";
        // Empty bins are skipped. The label is the bin's index times the bin width, so with a
        // width of 0.25 bin 4 would be labelled 1.00.
        for (size_t b = 0; b < FistStatistics::kBins; ++b)
            if (kind.histogram[b])
                std::cout << Format(" %.2f:%.0f", b * FistStatistics::kBinUnits, kind.histogram[b]);
        std::cout << "\n";
    }
    const FistIdeal& ideal = fist.ideal();
    std::cout << Format("dash:dot ratio %.2f (%.2f)\n", fist.dashDotRatio(), ideal.dash / ideal.dot)
              << Format("weighting %.1f %% (%.1f %%)\n", fist.weightingPercent(),
                        100 * ideal.dot / (ideal.dot + ideal.element));
    const auto& speeds = fist.speedOverRun();
    // Starting from the mean keeps the range sensible when there are no speed points: both ends
    // then equal the mean.
    double lowest = fist.meanWpm(), highest = fist.meanWpm();
    for (const FistStatistics::SpeedPoint& p : speeds) {
        lowest = std::min(lowest, p.wpm);
        highest = std::max(highest, p.wpm);
    }
    std::cout << Format("speed %.1f WpM over the run, from %.1f to %.1f\n", fist.meanWpm(), lowest, highest);
}

} // namespace

std::string DecodeUsage()
{
    return "quillbox-cli decode [--fist] [FILE]\n"
           "  Decodes keyed intervals as send mode does: one interval a line, a positive\n"
           "  number of milliseconds for a mark (key down), a negative one for a gap\n"
           "  (key up), fractions rounded to the millisecond; '#' starts a comment.\n"
           "  Reads FILE, or standard input without one or with \"-\". Prints the\n"
           "  decoded text, the decoder's final threshold in ms and the keying speed in\n"
           "  BpM and WpM. Bad input: exit status 2.\n"
           "  --fist  also prints the fist: every kind of mark and gap in units of the\n"
           "          sender's measured unit (count, mean, spread, histogram against the\n"
           "          ideal 1, 3, 1, 3, 7), the dash:dot ratio, the weighting, the speed.\n"
           "  Example: printf '60\\n-60\\n180\\n-180\\n' | quillbox-cli decode\n";
}

int RunDecodeCommand(const std::vector<std::string>& args)
{
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << DecodeUsage();
        return 0;
    }
    std::vector<std::string> files;
    bool fist = false;
    for (const std::string& a : args) {
        // Options and the file may come in either order. A lone "-" is no option but stands for
        // standard input, so it is collected like a file name.
        if (a == "--fist")
            fist = true;
        else if (a.size() > 1 && a[0] == '-' && a != "-")
            return bad("unknown option " + a + " (see quillbox-cli decode --help)");
        else
            files.push_back(a);
    }
    if (files.size() > 1)
        return bad("one input file at most (see quillbox-cli --help)");
    const std::vector<std::string>& inputs = files;
    // Read and keyed one line at a time: memory stays small and the time
    // grows with the length of the input, whatever it is.
    std::ifstream file;
    // The test for no input comes first, because inputs[0] exists only when a name was given.
    const bool fromStdin = inputs.empty() || inputs[0] == "-";
    if (fromStdin) {
        // This has to come before the first read: once input has taken place, the effect of the
        // call is implementation-defined.
        std::ios::sync_with_stdio(false);   // standard input through its own buffer
    } else {
        file.open(inputs[0]);
        if (!file)
            return bad("cannot read " + inputs[0]);
    }
    std::istream& in = fromStdin ? std::cin : file;
    KeyIntervalReader reader(in);
    KeyIntervalDecoder decoder;
    // The fist needs the whole run (about 8 bytes a mark or gap).
    std::vector<int32_t> keyed;
    while (const std::optional<int32_t> interval = reader.next()) {
        decoder.add(*interval);
        if (fist)
            keyed.push_back(*interval);
    }
    // A failed read is told apart from a malformed line, so that the message can name the input.
    // Both checks come before the first output, so bad input prints no partial text.
    if (reader.readFailed())
        return bad("cannot read " + (fromStdin ? std::string("standard input") : inputs[0]) + ": " + reader.error());
    if (!reader.error().empty())
        return bad(reader.error());
    const DecodedIntervals decoded = decoder.finish();
    // The decoder's text has one byte a character in Windows-1252; it goes out as UTF-8.
    std::cout << cp1252::decode(std::string_view(decoded.text)).toStdString() << "\n"
              << "threshold " << decoded.thresholdMs << " ms\n"
              << "speed " << decoded.speedBpm << " BpM, " << decoded.speedWpm << " WpM\n";
    if (fist)
        PrintFist(FistStatistics::Measure(keyed));
    return 0;
}
