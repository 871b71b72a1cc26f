#include "practice/CopyScore.h"

#include "engine/MorseTable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace {

bool isBlank(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// "[AR]" and its kind, any case: the prosign character, or 0.
uint8_t bracketedProsign(std::string_view text, size_t at)
{
    if (at + 3 >= text.size() || text[at] != '[' || text[at + 3] != ']')
        return 0;
    char two[2] = {char(CopyFold(uint8_t(text[at + 1]))), char(CopyFold(uint8_t(text[at + 2])))};
    static constexpr struct { const char* form; uint8_t code; } kForms[] = {
        {"ka", '>'}, {"ar", '+'}, {"sk", '*'}, {"ve", '%'}, {"as", '@'},
    };
    for (const auto& f : kForms) {
        if (two[0] == f.form[0] && two[1] == f.form[1])
            return f.code;
    }
    return 0;
}

// Edit costs, in half steps: a character wrong, missed or extra costs 2, a
// word break missed or extra 1. A character against a word break costs more
// than removing one and adding the other, so they never pair.
constexpr int kCharacterCost = 2;
constexpr int kBreakCost = 1;
constexpr int kNeverPair = 4;

using Text = std::vector<uint8_t>;

// A text as heard: each place as it is shown, and the key it is compared by
// (the folded character as heard; 0 for a word break).
struct Heard {
    Text shown;
    std::vector<uint8_t> keys;

    void add(uint8_t character, uint8_t key)
    {
        if (key == 0) {
            // One word break between two characters, none at either end.
            if (keys.empty() || keys.back() == 0)
                return;
        }
        shown.push_back(character);
        keys.push_back(key);
    }
    void trimBreak()
    {
        if (!keys.empty() && keys.back() == 0) {
            shown.pop_back();
            keys.pop_back();
        }
    }
};

// The character a Morse pattern is heard as: the lowest code the table keys
// that way, written as the program writes it ("!" shares the full stop's
// code and is heard as "."; the DOS umlaut codes come first but are written
// as the Windows ones; the error sign is written "~").
uint8_t heardCode(const MorseTables& keying, std::string_view pattern)
{
    switch (const uint8_t code = keying.findCode(pattern)) {
    case '!': return '.';
    case '#': return '~';
    case 0x84: return 0xE4;   // ä
    case 0x94: return 0xF6;   // ö
    case 0x81: return 0xFC;   // ü
    default: return code;
    }
}

// Every character code as heard through `keying`: nothing (no Morse code), a
// word break, or one or more characters; worked out once per scoring.
class HeardCharacters {
public:
    explicit HeardCharacters(const MorseTables& keying)
    {
        for (int code = 0; code < 256; ++code) {
            const uint8_t c = uint8_t(code);
            Heard& as = of_[size_t(code)];
            const std::string_view pattern = keying.pattern(c).view();
            if (c == kCopyWordBreak) {
                as.shown = {kCopyWordBreak};
                as.keys = {0};
                continue;
            }
            if (pattern.empty())
                continue;
            const bool upper = CopyFold(c) != c;
            size_t from = 0;
            while (from <= pattern.size()) {
                const size_t gap = std::min(pattern.find('+', from), pattern.size());
                const std::string_view piece = pattern.substr(from, gap - from);
                from = gap + 1;
                if (piece.empty())
                    continue;
                uint8_t heard = heardCode(keying, piece);
                if (heard == 0)
                    heard = c;   // no code keys this piece alone: it is the character's own
                // A character heard as itself shows as written; otherwise
                // what is heard shows, letters in the written one's case.
                const uint8_t shown = CopyFold(heard) == CopyFold(c) ? c : upper ? heard : CopyFold(heard);
                as.shown.push_back(shown);
                as.keys.push_back(CopyFold(heard));
            }
        }
    }

    // The written characters of a text as heard. A typed character without
    // Morse code stays as it is, to be marked; a sent one was never heard.
    Heard of(const Text& written, bool typed) const
    {
        Heard heard;
        for (uint8_t c : written) {
            const Heard& as = of_[c];
            if (as.keys.empty()) {
                if (typed)
                    heard.add(c, CopyFold(c));
                continue;
            }
            // A typed character heard as one shows as it was typed.
            if (typed && as.keys.size() == 1) {
                heard.add(c, as.keys[0]);
                continue;
            }
            for (size_t i = 0; i < as.keys.size(); ++i)
                heard.add(as.shown[i], as.keys[i]);
        }
        heard.trimBreak();
        return heard;
    }

private:
    std::array<Heard, 256> of_;
};

// Linear-space alignment (Hirschberg): the sent half splits where the costs
// of its two halves against the copy add up least; small pieces are aligned
// by the full table. Ties go the same way every time: in the table a pair
// before a missed character before an extra one, in the split the first
// best place.
class Aligner {
public:
    Aligner(const Heard& sent, const Heard& copy, std::vector<CopyColumn>& out)
        : s_(sent.shown), c_(copy.shown), out_(out), sKey_(sent.keys), cKey_(copy.keys) {}

    void align(size_t s0, size_t s1, size_t c0, size_t c1)
    {
        const size_t n = s1 - s0;
        const size_t m = c1 - c0;
        if (n == 0) {
            for (size_t j = c0; j < c1; ++j)
                out_.push_back({0, c_[j], CopyMark::Extra});
            return;
        }
        if (m == 0) {
            for (size_t i = s0; i < s1; ++i)
                out_.push_back({s_[i], 0, CopyMark::Missed});
            return;
        }
        if (n == 1 || m == 1 || (n + 1) * (m + 1) <= kTableCells) {
            table(s0, s1, c0, c1);
            return;
        }
        const size_t mid = s0 + n / 2;
        forward(s0, mid, c0, c1, front_);
        backward(mid, s1, c0, c1, back_);
        size_t split = 0;
        int best = std::numeric_limits<int>::max();
        for (size_t j = 0; j <= m; ++j) {
            const int cost = front_[j] + back_[j];
            if (cost < best) {
                best = cost;
                split = j;
            }
        }
        align(s0, mid, c0, c0 + split);
        align(mid, s1, c0 + split, c1);
    }

private:
    static constexpr size_t kTableCells = 1 << 16;

    static int gapOf(uint8_t key) { return key == 0 ? kBreakCost : kCharacterCost; }
    static int pairOf(uint8_t a, uint8_t b)
    {
        if (a == b)
            return 0;
        return (a == 0 || b == 0) ? kNeverPair : kCharacterCost;
    }
    static int min3(int a, int b, int c)
    {
        const int ab = a < b ? a : b;
        return ab < c ? ab : c;
    }

    // row[j]: cost of sent[s0, s1) against copy[c0, c0 + j).
    void forward(size_t s0, size_t s1, size_t c0, size_t c1, std::vector<int>& row)
    {
        const size_t m = c1 - c0;
        const uint8_t* ck = cKey_.data() + c0;
        row.assign(m + 1, 0);
        int* r = row.data();
        for (size_t j = 1; j <= m; ++j)
            r[j] = r[j - 1] + gapOf(ck[j - 1]);
        for (size_t i = s0; i < s1; ++i) {
            const uint8_t sk = sKey_[i];
            const int sGap = gapOf(sk);
            int diagonal = r[0];
            r[0] += sGap;
            for (size_t j = 1; j <= m; ++j) {
                const int up = r[j];
                r[j] = min3(diagonal + pairOf(sk, ck[j - 1]), up + sGap, r[j - 1] + gapOf(ck[j - 1]));
                diagonal = up;
            }
        }
    }

    // row[j]: cost of sent[s0, s1) against copy[c0 + j, c1).
    void backward(size_t s0, size_t s1, size_t c0, size_t c1, std::vector<int>& row)
    {
        const size_t m = c1 - c0;
        const uint8_t* ck = cKey_.data() + c0;
        row.assign(m + 1, 0);
        int* r = row.data();
        for (size_t j = m; j-- > 0;)
            r[j] = r[j + 1] + gapOf(ck[j]);
        for (size_t i = s1; i-- > s0;) {
            const uint8_t sk = sKey_[i];
            const int sGap = gapOf(sk);
            int diagonal = r[m];
            r[m] += sGap;
            for (size_t j = m; j-- > 0;) {
                const int down = r[j];
                r[j] = min3(diagonal + pairOf(sk, ck[j]), down + sGap, r[j + 1] + gapOf(ck[j]));
                diagonal = down;
            }
        }
    }

    void table(size_t s0, size_t s1, size_t c0, size_t c1)
    {
        const size_t n = s1 - s0;
        const size_t m = c1 - c0;
        const size_t w = m + 1;
        cells_.assign((n + 1) * w, 0);
        auto at = [&](size_t i, size_t j) -> int& { return cells_[i * w + j]; };
        const uint8_t* sk = sKey_.data() + s0;
        const uint8_t* ck = cKey_.data() + c0;
        for (size_t j = 1; j <= m; ++j)
            at(0, j) = at(0, j - 1) + gapOf(ck[j - 1]);
        for (size_t i = 1; i <= n; ++i) {
            at(i, 0) = at(i - 1, 0) + gapOf(sk[i - 1]);
            for (size_t j = 1; j <= m; ++j) {
                at(i, j) = std::min({at(i - 1, j - 1) + pairOf(sk[i - 1], ck[j - 1]), at(i - 1, j) + gapOf(sk[i - 1]),
                                     at(i, j - 1) + gapOf(ck[j - 1])});
            }
        }
        // Walk back from the end, then reverse this piece's columns.
        const size_t first = out_.size();
        size_t i = n, j = m;
        while (i > 0 || j > 0) {
            const uint8_t s = i > 0 ? s_[s0 + i - 1] : 0;
            const uint8_t c = j > 0 ? c_[c0 + j - 1] : 0;
            const uint8_t a = i > 0 ? sk[i - 1] : 0;
            const uint8_t b = j > 0 ? ck[j - 1] : 0;
            if (i > 0 && j > 0 && at(i, j) == at(i - 1, j - 1) + pairOf(a, b)) {
                out_.push_back({s, c, a == b ? CopyMark::Right : CopyMark::Wrong});
                --i;
                --j;
            } else if (i > 0 && at(i, j) == at(i - 1, j) + gapOf(a)) {
                out_.push_back({s, 0, CopyMark::Missed});
                --i;
            } else {
                out_.push_back({0, c, CopyMark::Extra});
                --j;
            }
        }
        std::reverse(out_.begin() + std::ptrdiff_t(first), out_.end());
    }

    const Text& s_;
    const Text& c_;
    std::vector<CopyColumn>& out_;
    const std::vector<uint8_t>& sKey_;
    const std::vector<uint8_t>& cKey_;
    std::vector<int> front_;
    std::vector<int> back_;
    std::vector<int> cells_;
};

// The end sign standing alone at the end of a text.
void dropEndSign(Heard& text)
{
    const auto& k = text.keys;
    if (!k.empty() && k.back() == '+' && (k.size() == 1 || k[k.size() - 2] == 0)) {
        text.shown.pop_back();
        text.keys.pop_back();
        text.trimBreak();
    }
}

} // namespace

uint8_t CopyFold(uint8_t c)
{
    if (c >= 'A' && c <= 'Z')
        return uint8_t(c + ('a' - 'A'));
    // Windows-1252: À..Þ lower to à..þ, except × (0xD7).
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return uint8_t(c + 0x20);
    return c;
}

std::vector<uint8_t> CopyCharacters(std::string_view text)
{
    Text out;
    out.reserve(text.size());
    bool pendingBreak = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t c = uint8_t(text[i]);
        if (isBlank(c)) {
            pendingBreak = !out.empty();
            continue;
        }
        if (c < 0x20 || c == 0x7F)
            continue;   // control characters are no part of a text
        if (pendingBreak) {
            out.push_back(kCopyWordBreak);
            pendingBreak = false;
        }
        if (const uint8_t prosign = bracketedProsign(text, i)) {
            out.push_back(prosign);
            i += 3;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string CopyCharacterText(uint8_t character)
{
    return ProsignNotation(character);
}

CopyResult ScoreCopy(std::string_view sent, std::string_view copy)
{
    static const MorseTables kAtFirst;
    return ScoreCopy(sent, copy, kAtFirst);
}

CopyResult ScoreCopy(std::string_view sent, std::string_view copy, const MorseTables& keying)
{
    const HeardCharacters heard(keying);
    Heard s = heard.of(CopyCharacters(sent), false);
    Heard c = heard.of(CopyCharacters(copy), true);
    dropEndSign(s);
    dropEndSign(c);

    CopyResult result;
    result.columns.reserve(std::max(s.keys.size(), c.keys.size()) + 16);
    Aligner(s, c, result.columns).align(0, s.keys.size(), 0, c.keys.size());

    // The key of each sent place, in the order the columns meet them.
    size_t sentAt = 0;
    for (const CopyColumn& col : result.columns) {
        const uint8_t key = col.mark == CopyMark::Extra ? 0 : s.keys[sentAt++];
        if (col.isWordBreak())
            continue;
        if (col.mark == CopyMark::Extra) {
            ++result.extraCharacters;
            continue;
        }
        CopyCharacterCounts& counts = result.perCharacter[key];
        ++counts.sent;
        ++result.sentCharacters;
        switch (col.mark) {
        case CopyMark::Right:
            ++counts.right;
            ++result.rightCharacters;
            break;
        case CopyMark::Wrong:
            ++counts.typedInstead[CopyFold(col.typed)];
            ++result.wrongCharacters;
            break;
        case CopyMark::Missed:
            ++counts.missed;
            ++result.missedCharacters;
            break;
        case CopyMark::Extra:
            break;
        }
    }
    return result;
}

double CopyResult::percent() const
{
    return sentCharacters > 0 ? 100.0 * rightCharacters / sentCharacters : 0.0;
}

int ShownPercent(int64_t right, int64_t sent)
{
    if (sent <= 0)
        return 0;
    const int rounded = int((right * 200 + sent) / (2 * sent));
    return rounded == 100 && right < sent ? 99 : rounded;
}

int CopyResult::shownPercent() const
{
    return ShownPercent(rightCharacters, sentCharacters);
}

bool CopyResult::atLeastNinetyPercent() const
{
    return sentCharacters > 0 && int64_t(rightCharacters) * 10 >= int64_t(sentCharacters) * 9;
}

std::vector<uint8_t> CopyResult::worstCharacters(size_t count) const
{
    std::vector<uint8_t> faulty;
    for (const auto& [c, counts] : perCharacter) {
        if (counts.right < counts.sent)
            faulty.push_back(c);
    }
    // share a < share b  ⇔  right_a × sent_b < right_b × sent_a
    std::stable_sort(faulty.begin(), faulty.end(), [this](uint8_t a, uint8_t b) {
        const CopyCharacterCounts& x = perCharacter.at(a);
        const CopyCharacterCounts& y = perCharacter.at(b);
        const int64_t lhs = int64_t(x.right) * y.sent;
        const int64_t rhs = int64_t(y.right) * x.sent;
        if (lhs != rhs)
            return lhs < rhs;
        return x.sent - x.right > y.sent - y.right;
    });
    if (faulty.size() > count)
        faulty.resize(count);
    return faulty;
}

char CopyMarkSymbol(CopyMark mark)
{
    switch (mark) {
    case CopyMark::Right: return ' ';
    case CopyMark::Wrong: return '#';
    case CopyMark::Missed: return '-';
    case CopyMark::Extra: return '+';
    }
    return '?';
}

CopyAlignmentLines AlignmentLines(const CopyResult& result)
{
    CopyAlignmentLines lines;
    for (const CopyColumn& col : result.columns) {
        const std::string sent = col.mark == CopyMark::Extra ? "_" : CopyCharacterText(col.sent);
        const std::string typed = col.mark == CopyMark::Missed ? "_" : CopyCharacterText(col.typed);
        const size_t width = std::max(sent.size(), typed.size());
        lines.sent += sent + std::string(width - sent.size(), ' ');
        lines.copy += typed + std::string(width - typed.size(), ' ');
        lines.marks += std::string(width, CopyMarkSymbol(col.mark));
    }
    return lines;
}
