#include "practice/TextLines.h"

namespace {

// Calls `emit(begin, length)` for every shown line of one paragraph (a line
// of the text without its line end).
template <class Emit>
void wrapParagraph(std::string_view paragraph, size_t width, Emit&& emit)
{
    if (width == 0)
        width = 1;
    size_t pos = 0;
    do {
        const size_t rest = paragraph.size() - pos;
        if (rest <= width) {
            emit(pos, rest);
            return;
        }
        // The last blank at most `width` characters in; the line then holds
        // the words before it, and the blanks after them hang at its end.
        size_t breakAt = std::string_view::npos;
        for (size_t i = pos + width; i > pos; --i) {
            if (paragraph[i] == ' ') {
                breakAt = i;
                break;
            }
        }
        size_t end;
        if (breakAt == std::string_view::npos) {
            end = pos + width;   // one word longer than the line
        } else {
            end = breakAt;
            while (end < paragraph.size() && paragraph[end] == ' ')
                ++end;
        }
        emit(pos, end - pos);
        pos = end;
    } while (pos < paragraph.size());
}

template <class Emit>
void forEachShownLine(std::string_view text, size_t width, Emit&& emit)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t lf = text.find('\n', start);
        const size_t end = lf == std::string_view::npos ? text.size() : lf;
        std::string_view paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.remove_suffix(1);
        wrapParagraph(paragraph, width, [&](size_t at, size_t length) { emit(paragraph.substr(at, length)); });
        if (lf == std::string_view::npos)
            break;
        start = lf + 1;
    }
}

} // namespace

std::vector<std::string> ShownLines(std::string_view text, size_t width)
{
    std::vector<std::string> lines;
    forEachShownLine(text, width, [&](std::string_view line) {
        lines.emplace_back(line.substr(0, kShownLineMaxChars));
    });
    return lines;
}

void ForEachShownLine(std::string_view text, size_t width, const std::function<void(std::string_view)>& each)
{
    forEachShownLine(text, width, each);
}

size_t CountShownLines(std::string_view text, size_t width)
{
    size_t count = 0;
    forEachShownLine(text, width, [&](std::string_view) { ++count; });
    return count;
}

std::string LinesWithCrLf(const std::vector<std::string>& lines)
{
    std::string out;
    size_t total = 0;
    for (const std::string& line : lines)
        total += line.size() + 2;
    out.reserve(total);
    for (const std::string& line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}
