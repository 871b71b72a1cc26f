/*
 * Reads the two files of `score` into Windows-1252 strings, lets ScoreCopy align and count them,
 * and prints the result as blocks of three lines, a score line and a table. Every refusal goes
 * through badScoreInput, whose value becomes the command's exit status. The text stays one byte
 * per character up to the moment of printing, so columns are cut on bytes and turned into UTF-8
 * only afterwards.
 */
#include "cli/ScoreCommand.h"

#include "cli/BadInput.h"
#include "cli/RenderText.h"

#include "engine/MorseTable.h"
#include "platform/Cp1252.h"
#include "practice/CopyScore.h"

#include <QByteArray>

#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>

namespace {

// Far more than a practice run or the whole check log holds; comparing two
// texts takes time with the product of their lengths.
constexpr qint64 kMaxFileBytes = 256 * 1024;
// A second limit, on counted characters instead of bytes: a file may pass at 262144 bytes and
// still hold too many. Two texts at this limit already give a product of 1.6 billion.
constexpr size_t kMaxCharacters = 40000;

// Columns of one block of the printed alignment.
constexpr size_t kColumnsPerBlock = 72;

int badScoreInput(const std::string& message) { return badInput(message, "quillbox-cli score"); }

// Nothing is returned only when readInputFile fails, with `error` as it left it. An empty file is
// a result, not an error.
std::optional<std::string> readText(const std::string& path, std::string& error)
{
    const std::optional<QByteArray> bytes = readInputFile(
        path, kMaxFileBytes, path + " is larger than " + std::to_string(kMaxFileBytes / 1024) + " KB", error);
    if (!bytes)
        return std::nullopt;
    // Both files end up in the same one-byte encoding, so a character has the same byte in the
    // sent text and in the copy.
    return cp1252::encodeToString(cp1252::decodeTextFile(*bytes));
}

// Windows-1252 to the terminal's UTF-8.
std::string utf8(const std::string& text)
{
    return cp1252::decode(std::string_view(text)).toUtf8().toStdString();
}

// The loop runs over `sent` alone, so `copy` and `marks` must be as long: substr throws when its
// start lies beyond the end. 150 columns give blocks starting at 0, 72 and 144, the last one 6
// wide.
void printAlignment(const CopyAlignmentLines& lines, std::ostream& out)
{
    for (size_t at = 0; at < lines.sent.size(); at += kColumnsPerBlock) {
        if (at > 0)
            out << "\n";
        out << "sent:  " << utf8(lines.sent.substr(at, kColumnsPerBlock)) << "\n";
        out << "copy:  " << utf8(lines.copy.substr(at, kColumnsPerBlock)) << "\n";
        out << "marks: " << lines.marks.substr(at, kColumnsPerBlock) << "\n";
    }
}

std::string padded(const std::string& text, size_t width)
{
    // Width counted in characters, not in UTF-8 bytes.
    const size_t shown = size_t(QString::fromUtf8(text.data(), qsizetype(text.size())).size());
    // "Ä" has two bytes but counts as one and gets three blanks at width 4. The test keeps the
    // unsigned difference from wrapping when the text is wider than the column.
    return text + std::string(shown < width ? width - shown : 0, ' ');
}

void printCounts(const CopyResult& r, std::ostream& out)
{
    // Room for both uses: the score line has 59 fixed characters and six numbers of at most 11
    // each, 125 in all.
    char line[160];
    std::snprintf(line, sizeof line, "score: %d of %d characters right, %d %% (%d wrong, %d missed, %d extra)\n",
                  r.rightCharacters, r.sentCharacters, r.shownPercent(), r.wrongCharacters, r.missedCharacters,
                  r.extraCharacters);
    out << line;
    std::string worst;
    for (uint8_t c : r.worstCharacters())
        worst.append(worst.empty() ? "" : " ").append(utf8(CopyCharacterText(c)));
    out << "worst: " << (worst.empty() ? "-" : worst) << "\n\n";

    out << "char sent right wrong missed  typed instead\n";
    for (const auto& [c, n] : r.perCharacter) {
        std::string instead;
        for (const auto& [typed, times] : n.typedInstead)
            instead.append(instead.empty() ? "" : " ").append(utf8(CopyCharacterText(typed))).append("=").append(std::to_string(times));
        // The widths follow the heading printed above: 4 for the character, then 5, 6, 6 and 7
        // with the separating blanks. Change both together.
        std::snprintf(line, sizeof line, "%5d %5d %5d %6d  ", n.sent, n.right, n.wrong(), n.missed);
        std::string row = padded(utf8(CopyCharacterText(c)), 4) + line + instead;
        // Without an entry in typedInstead the row would end in the two blanks of the format.
        while (!row.empty() && row.back() == ' ')
            row.pop_back();
        out << row << "\n";
    }
}

} // namespace

// main joins this text with the other usages and adds an empty line itself, so it ends in a single
// line break. The default named here is set in RunScoreCommand.
std::string ScoreUsage()
{
    return "quillbox-cli score --sent LOG --copy FILE [--umlauts own|spelled]\n"
           "  Marks a typed copy against the text that was sent and scores it.\n"
           "  --sent LOG     the text sent: a saved check log, or the log of render --log\n"
           "  --copy FILE    what was typed while listening\n"
           "  --umlauts own|spelled\n"
           "                 how the run keyed the umlauts: as their own codes (the\n"
           "                 default) or, with the umlaut switch off, as AE, OE, UE\n"
           "  Letters count without case, blanks and line breaks as word breaks, the\n"
           "  bracketed prosigns ([AR], [KA], [SK], [VE], [AS]) as one character each;\n"
           "  the end sign [AR] at the very end is not scored. The sent text counts as it\n"
           "  was keyed: the sharp s as SS, \"!\" as \".\", characters without Morse code\n"
           "  not at all. Prints the sent text as heard, the copy and a mark line (' '\n"
           "  right, '#' wrong, '-' missed, '+' extra, '_' a gap), then the score and the\n"
           "  counts per character sent.\n";
}

// The whole command line is checked before a file is opened. Arguments are taken in order, so a
// bad option in front of --help is reported and the help is not shown.
int RunScoreCommand(const std::vector<std::string>& args)
{
    std::optional<std::string> sentPath, copyPath, umlauts;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::cout << ScoreUsage();
            return 0;
        }
        // Pointing at the chosen optional lets one piece of code handle repeats and missing values
        // for all three options. An optional also tells "not given" from an empty argument.
        std::optional<std::string>* target = a == "--sent"      ? &sentPath
                                              : a == "--copy"    ? &copyPath
                                              : a == "--umlauts" ? &umlauts
                                                                 : nullptr;
        if (!target)
            return badScoreInput("unknown option \"" + a + "\" (see quillbox-cli --help)");
        if (*target)
            return badScoreInput(a + " given twice");
        // The next argument is taken as it is, even if it looks like an option: `--sent --copy`
        // names a file called "--copy".
        if (i + 1 >= args.size())
            return badScoreInput(a + (target == &umlauts ? " needs own or spelled" : " needs a file"));
        *target = args[++i];
    }
    if (umlauts && *umlauts != "own" && *umlauts != "spelled")
        return badScoreInput("--umlauts is own or spelled, not \"" + *umlauts + "\"");
    MorseTables keying;
    keying.ApplyUmlautSetting(!umlauts || *umlauts == "own");
    if (!sentPath || !copyPath)
        return badScoreInput(!sentPath ? "--sent LOG is missing" : "--copy FILE is missing");

    std::string error;
    const auto sent = readText(*sentPath, error);
    if (!sent)
        return badScoreInput(error);
    const auto copy = readText(*copyPath, error);
    if (!copy)
        return badScoreInput(error);
    // Checked before ScoreCopy, since its running time grows with the product of the two lengths.
    if (CopyCharacters(*sent).size() > kMaxCharacters || CopyCharacters(*copy).size() > kMaxCharacters)
        return badScoreInput("a text longer than " + std::to_string(kMaxCharacters) + " characters is not compared");
    const CopyResult result = ScoreCopy(*sent, *copy, keying);
    // An empty sent file ends here, as there is nothing to take a percentage of; an empty copy is
    // not refused.
    if (result.sentCharacters == 0)
        return badScoreInput(*sentPath + " holds no sent text");

    std::ostringstream out;
    printAlignment(AlignmentLines(result), out);
    out << "\n";
    printCounts(result, out);
    std::cout << out.str();
    return 0;
}
