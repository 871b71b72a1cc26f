#include "practice/ShownText.h"

#include "platform/Cp1252.h"
#include "practice/TextFileLines.h"

#include <algorithm>
#include <numeric>

namespace {

// Stands in for a character without a byte: neither a blank nor a line end,
// so it breaks nothing.
constexpr char kStandIn = 'x';

/// The layout of `text` and, when some character takes two UTF-16 units,
/// where each character begins in `text` (one more entry for its end).
struct Layout {
    std::string bytes;
    std::vector<qsizetype> starts;   ///< empty: character k begins at k

    qsizetype at(size_t k) const { return starts.empty() ? qsizetype(k) : starts[k]; }
};

Layout layoutOf(QStringView text, bool wantStarts)
{
    Layout l;
    l.bytes.reserve(size_t(text.size()));
    cp1252::forEachCharacter(text, [&](std::optional<uint8_t> byte, QStringView character) {
        if (wantStarts && character.size() > 1 && l.starts.empty()) {
            l.starts.resize(l.bytes.size());
            std::iota(l.starts.begin(), l.starts.end(), qsizetype(0));
        }
        if (!l.starts.empty())
            l.starts.push_back(character.data() - text.data());
        l.bytes.push_back(byte ? char(*byte) : kStandIn);
        return true;
    });
    if (!l.starts.empty())
        l.starts.push_back(text.size());
    return l;
}

} // namespace

std::string LayoutBytes(QStringView text)
{
    return layoutOf(text, false).bytes;
}

QStringList ShownTextLines(QStringView text, size_t width)
{
    const Layout layout = layoutOf(text, true);
    QStringList lines;
    ForEachShownLine(layout.bytes, width, [&](std::string_view line) {
        const size_t begin = size_t(line.data() - layout.bytes.data());
        const size_t end = begin + std::min(line.size(), kShownLineMaxChars);
        lines << text.sliced(layout.at(begin), layout.at(end) - layout.at(begin)).toString();
    });
    return lines;
}

size_t CountShownTextLines(QStringView text, size_t width)
{
    return CountShownLines(LayoutBytes(text), width);
}

std::vector<std::string> KeyedLines(const QStringList& lines)
{
    std::vector<std::string> keyed;
    keyed.reserve(size_t(lines.size()));
    for (const QString& line : lines)
        keyed.push_back(cp1252::encodeToString(line));
    return keyed;
}

std::vector<std::string> EditorLinesOfFile(QByteArrayView contents)
{
    TextFileLines file;
    file.read(contents);
    QStringList loaded;
    while (!file.atEnd())
        loaded << file.nextLine();
    return KeyedLines(ShownTextLines(loaded.join(u'\n')));
}
