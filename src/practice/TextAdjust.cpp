/*
 * Edits one string in place, pass after pass. Characters are replaced or removed first, so the
 * spacing pass meets only the final punctuation, and runs are shrunk both before and after blanks
 * go in.
 */
#include "practice/TextAdjust.h"

#include "practice/CharacterPool.h"

#include <cstdint>

namespace {

constexpr size_t kMaxLine = 255;

void replaceAndRemove(std::string& line)
{
    size_t pos = 0;
    while (pos < line.size()) {
        char& c = line[pos];
        if (c == '!') c = '.';
        else if (c == '-' || c == '_') c = '=';
        else if (c == ';') c = ',';
        else if (!IsOrdinaryCharacter(uint8_t(c))) {
            line.erase(pos, 1);   // the next character moves here: look again
            continue;
        }
        ++pos;
    }
}

// Erasing without advancing tests the same place again, so "aaaa" becomes "aaa" and then "aa".
void shrinkRuns(std::string& line)
{
    if (line.size() <= 2)
        return;
    size_t pos = 0;
    while (pos + 2 < line.size()) {
        if (line[pos + 1] == line[pos] && line[pos + 2] == line[pos])
            line.erase(pos, 1);
        else
            ++pos;
    }
}

void insertBlank(std::string& line, size_t at)
{
    line.insert(at, 1, ' ');
    if (line.size() > kMaxLine)
        line.resize(kMaxLine);
}

void spacePunctuation(std::string& line)
{
    size_t pos = 0;
    while (pos < line.size()) {
        if (line[pos] == '=') {
            insertBlank(line, pos);
            ++pos;   // back on the '='
        }
        // In a line of 255 characters, the blank put before a final '=' pushes that '=' off the
        // end and leaves pos equal to the size.
        if (pos < line.size()) {
            const char c = line[pos];
            if (c == '.' || c == ',' || c == ':' || c == '?' || c == '=') {
                insertBlank(line, pos + 1);
                ++pos;   // on the blank
            }
        }
        ++pos;
    }
}

} // namespace

std::string AdjustLine(std::string_view text)
{
    std::string line(text.substr(0, kMaxLine));
    if (line.empty())
        return line;
    replaceAndRemove(line);
    shrinkRuns(line);
    spacePunctuation(line);
    // A blank put in next to two existing ones makes a run of three, so runs are shrunk again.
    shrinkRuns(line);
    return line;
}
