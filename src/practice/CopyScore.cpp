#include "practice/CopyScore.h"

#include "engine/MorseTable.h"

#include <algorithm>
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

int gapCost(uint8_t c)
{
    return c == kCopyWordBreak ? kBreakCost : kCharacterCost;
}

int pairCost(uint8_t sent, uint8_t typed)
{
    const bool sentBreak = sent == kCopyWordBreak;
    const bool typedBreak = typed == kCopyWordBreak;
    if (sentBreak != typedBreak)
        return kNeverPair;
    return CopyFold(sent) == CopyFold(typed) ? 0 : kCharacterCost;
}

using Text = std::vector<uint8_t>;

// Linear-space alignment (Hirschberg): the sent half splits where the costs
// of its two halves against the copy add up least; small pieces are aligned
// by the full table. Ties go the same way every time: in the table a pair
// before a missed character before an extra one, in the split the first
// best place.
class Aligner {
public:
    Aligner(const Text& sent, const Text& copy, std::vector<CopyColumn>& out)
        : s_(sent), c_(copy), out_(out), sKey_(keys(sent)), cKey_(keys(copy)) {}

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

    // What the inner loops compare: the folded character, 0 for a word break.
    static std::vector<uint8_t> keys(const Text& text)
    {
        std::vector<uint8_t> k(text.size());
        for (size_t i = 0; i < text.size(); ++i)
            k[i] = text[i] == kCopyWordBreak ? 0 : CopyFold(text[i]);
        return k;
    }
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
        for (size_t j = 1; j <= m; ++j)
            at(0, j) = at(0, j - 1) + gapCost(c_[c0 + j - 1]);
        for (size_t i = 1; i <= n; ++i) {
            at(i, 0) = at(i - 1, 0) + gapCost(s_[s0 + i - 1]);
            for (size_t j = 1; j <= m; ++j) {
                at(i, j) = std::min({at(i - 1, j - 1) + pairCost(s_[s0 + i - 1], c_[c0 + j - 1]),
                                     at(i - 1, j) + gapCost(s_[s0 + i - 1]),
                                     at(i, j - 1) + gapCost(c_[c0 + j - 1])});
            }
        }
        // Walk back from the end, then reverse this piece's columns.
        const size_t first = out_.size();
        size_t i = n, j = m;
        while (i > 0 || j > 0) {
            const uint8_t s = i > 0 ? s_[s0 + i - 1] : 0;
            const uint8_t c = j > 0 ? c_[c0 + j - 1] : 0;
            if (i > 0 && j > 0 && at(i, j) == at(i - 1, j - 1) + pairCost(s, c)) {
                out_.push_back({s, c, CopyFold(s) == CopyFold(c) ? CopyMark::Right : CopyMark::Wrong});
                --i;
                --j;
            } else if (i > 0 && at(i, j) == at(i - 1, j) + gapCost(s)) {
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
    const std::vector<uint8_t> sKey_;
    const std::vector<uint8_t> cKey_;
    std::vector<int> front_;
    std::vector<int> back_;
    std::vector<int> cells_;
};

// The end sign standing alone at the end of a text.
void dropEndSign(Text& text)
{
    if (!text.empty() && text.back() == '+' && (text.size() == 1 || text[text.size() - 2] == kCopyWordBreak)) {
        text.pop_back();
        if (!text.empty())
            text.pop_back();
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
    Text s = CopyCharacters(sent);
    Text c = CopyCharacters(copy);
    dropEndSign(s);
    dropEndSign(c);

    CopyResult result;
    result.columns.reserve(std::max(s.size(), c.size()) + 16);
    Aligner(s, c, result.columns).align(0, s.size(), 0, c.size());

    for (const CopyColumn& col : result.columns) {
        if (col.isWordBreak())
            continue;
        if (col.mark == CopyMark::Extra) {
            ++result.extraCharacters;
            continue;
        }
        CopyCharacterCounts& counts = result.perCharacter[CopyFold(col.sent)];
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
