#include "practice/WordList.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr uint8_t kAeLower = 0xE4, kOeLower = 0xF6, kUeLower = 0xFC, kSharpS = 0xDF;
constexpr uint8_t kAeUpper = 0xC4, kOeUpper = 0xD6, kUeUpper = 0xDC;

// A-Z to a-z, and the three umlauts: Ä keys exactly as ä, so a capitalised
// noun must pass the filter when its small letters are in the pools.
char lowered(char c)
{
    const auto b = uint8_t(c);
    if (b >= 'A' && b <= 'Z') return char(b + ('a' - 'A'));
    if (b == kAeUpper) return char(kAeLower);
    if (b == kOeUpper) return char(kOeLower);
    if (b == kUeUpper) return char(kUeLower);
    return c;
}

std::string loweredLine(std::string_view text)
{
    std::string out(text.substr(0, kWordListMaxChars));
    std::transform(out.begin(), out.end(), out.begin(), lowered);
    return out;
}

// Alphabetical order as a German reader expects it: an umlaut sorts with its
// base letter and ß as "ss"; words that only differ there fall back to the
// byte order, so two words are equal only when they are the same bytes.
std::string sortKey(const std::string& word)
{
    std::string key;
    key.reserve(word.size() + 2);
    for (char c : word) {
        switch (uint8_t(c)) {
        case kAeLower: key += 'a'; break;
        case kOeLower: key += 'o'; break;
        case kUeLower: key += 'u'; break;
        case kSharpS: key += "ss"; break;
        default: key += c;
        }
    }
    return key;
}

bool alphabeticallyBefore(const std::string& a, const std::string& b)
{
    const std::string ka = sortKey(a), kb = sortKey(b);
    const auto bytesBefore = [](const std::string& x, const std::string& y) {
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                            [](char p, char q) { return uint8_t(p) < uint8_t(q); });
    };
    if (ka != kb) return bytesBefore(ka, kb);
    return bytesBefore(a, b);
}

// "Greater than a single space", byte-wise: false for the empty word and for a
// word that begins with a control character (a tab, say).
bool isWord(const std::string& word)
{
    return !word.empty() && uint8_t(word[0]) > ' ';
}

} // namespace

std::vector<bool> AllowedWordCharacters(std::string_view pool1, std::string_view pool2,
                                        bool umlautsOwnCodes)
{
    std::vector<bool> allowed(256, false);
    std::string joined(pool1);
    joined += pool2;
    allowed[' '] = true;
    for (char c : loweredLine(joined)) allowed[uint8_t(c)] = true;

    // Characters keyed like an allowed one, or as two allowed ones.
    if (allowed['s']) allowed[kSharpS] = true;   // ß is keyed as s s
    if (allowed['.']) allowed['!'] = true;       // ! has the pattern of .
    if (!umlautsOwnCodes && allowed['e']) {      // ä as a e, ...
        if (allowed['a']) allowed[kAeLower] = true;
        if (allowed['o']) allowed[kOeLower] = true;
        if (allowed['u']) allowed[kUeLower] = true;
    }
    return allowed;
}

std::vector<std::string> BuildWordList(const std::vector<std::string>& lines,
                                       std::string_view pool1, std::string_view pool2,
                                       const WordListOptions& options)
{
    const std::vector<bool> allowed = AllowedWordCharacters(pool1, pool2, options.umlautsOwnCodes);
    const auto admitted = [&](const std::string& word) {
        if (!options.filter) return true;
        return std::all_of(word.begin(), word.end(), [&](char c) { return bool(allowed[uint8_t(c)]); });
    };

    std::vector<std::string> words;
    for (const std::string& editorLine : lines) {
        // The line and the space that ends its last word share the 255
        // characters: a line that fills them loses its unterminated last word.
        const std::string line = loweredLine(editorLine + ' ');
        if (line.size() < 2) continue;
        std::string word;
        for (char c : line) {
            if (c != ' ') {
                word += c;
                continue;
            }
            if (isWord(word) && admitted(word)) words.push_back(word);
            word.clear();
        }
    }

    if (options.filter && options.sortFiltered) {
        std::sort(words.begin(), words.end(), alphabeticallyBefore);
        words.erase(std::unique(words.begin(), words.end()), words.end());
    }
    return words;
}
