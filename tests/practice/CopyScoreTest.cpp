// Marking typed copy against the sent text: the alignment, the score and the
// worst characters, case by case.

#include "practice/CopyScore.h"

#include "engine/MorseTable.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// One row of the table. The three lines have equal length, one mark per shown column, so a prosign
// fills four columns but counts as one character.
struct CopyCase {
    const char* name;
    const char* sent;
    const char* copy;
    const char* sentLine;   // AlignmentLines, as the learner sees them
    const char* copyLine;
    const char* marks;
    // Blanks and a closing [AR] are left out. In each row this equals right + wrong + missed.
    int sentChars;
    int right;
    int wrong;
    int missed;
    // Counted apart from the sent characters, so extras do not lower the percentage: "one extra"
    // still shows 100.
    int extra;
    // Right out of sent, rounded: 10 of 15 gives 67. With nothing sent it is 0.
    int shownPercent;
};

// Marks: ' ' right, '#' wrong, '-' missed, '+' extra; '_' a gap.
const CopyCase kCases[] = {
    {"identical", "abcde fghij", "abcde fghij",
     "abcde fghij", "abcde fghij", "           ", 10, 10, 0, 0, 0, 100},
    {"one wrong", "abcde fghij", "abxde fghij",
     "abcde fghij", "abxde fghij", "  #        ", 10, 9, 1, 0, 0, 90},
    {"one missed", "abcde fghij", "abde fghij",
     "abcde fghij", "ab_de fghij", "  -        ", 10, 9, 0, 1, 0, 90},
    {"one extra", "abcde fghij", "abcxde fghij",
     "abc_de fghij", "abcxde fghij", "   +        ", 10, 10, 0, 0, 1, 100},
    {"a missed group", "abcde fghij klmno", "abcde klmno",
     "abcde fghij klmno", "abcde______ klmno", "     ------      ", 15, 10, 0, 5, 0, 67},
    {"a run of typed blanks and line breaks", "abcde fghij", "  abcde   \r\n\t fghij \n",
     "abcde fghij", "abcde fghij", "           ", 10, 10, 0, 0, 0, 100},
    {"lower case against upper case", "DL1ABC dk2xy", "dl1abc DK2XY",
     "DL1ABC dk2xy", "dl1abc DK2XY", "            ", 11, 11, 0, 0, 0, 100},
    {"a prosign typed in its bracketed form", "abc = [SK] [ve]", "abc = [sk] [VE]",
     "abc = [SK] [VE]", "abc = [SK] [VE]", "               ", 6, 6, 0, 0, 0, 100},
    {"a prosign typed as its sign", "qrv [KA] k", "qrv > k",
     "qrv [KA] k", "qrv [KA] k", "          ", 5, 5, 0, 0, 0, 100},
    {"a prosign mistaken for another", "abc [AR]x", "abc [AS]x",
     "abc [AR]x", "abc [AS]x", "    #### ", 5, 4, 1, 0, 0, 80},
    {"an empty copy", "abc de", "",
     "abc de", "______", "------", 5, 0, 0, 5, 0, 0},
    {"a copy longer than the text", "abc", "abc def",
     "abc____", "abc def", "   ++++", 3, 3, 0, 0, 3, 100},
    {"a blank in the wrong place", "abc de", "ab cde",
     "ab_c de", "ab c_de", "  + -  ", 5, 5, 0, 0, 0, 100},
    {"a missing blank", "abcde fghij", "abcdefghij",
     "abcde fghij", "abcde_fghij", "     -     ", 10, 10, 0, 0, 0, 100},
    {"the end sign of the run is not scored", "abcde fghij [AR]", "abcde fghij",
     "abcde fghij", "abcde fghij", "           ", 10, 10, 0, 0, 0, 100},
    {"the end sign typed too is not scored", "abcde [AR]", "abcde +",
     "abcde", "abcde", "     ", 5, 5, 0, 0, 0, 100},
    {"an umlaut without case", "\xe4\xf6\xfc", "\xc4\xd6\xdc",
     "\xe4\xf6\xfc", "\xc4\xd6\xdc", "   ", 3, 3, 0, 0, 0, 100},
    {"a bracket that is no prosign is the bracket heard", "[XY]", "[xy]",
     "(XY)", "[xy]", "    ", 4, 4, 0, 0, 0, 100},
    {"nothing sent", "", "abc", "___", "abc", "+++", 0, 0, 0, 0, 3, 0},
};

TEST(CopyScore, TableOfCases)
{
    for (const CopyCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Without a keying argument an umlaut stays one character, as the umlaut row expects.
        const CopyResult r = ScoreCopy(c.sent, c.copy);
        const CopyAlignmentLines lines = AlignmentLines(r);
        EXPECT_EQ(lines.sent, c.sentLine);
        EXPECT_EQ(lines.copy, c.copyLine);
        EXPECT_EQ(lines.marks, c.marks);
        EXPECT_EQ(r.sentCharacters, c.sentChars);
        EXPECT_EQ(r.rightCharacters, c.right);
        EXPECT_EQ(r.wrongCharacters, c.wrong);
        EXPECT_EQ(r.missedCharacters, c.missed);
        EXPECT_EQ(r.extraCharacters, c.extra);
        EXPECT_EQ(r.shownPercent(), c.shownPercent);
    }
}

// A copy is marked against what was heard, not against the written text:
// each text typed as the keyer keys it scores 100 %, with the umlaut switch
// on (umlauts keyed as their own codes) and off (as two letters).
TEST(CopyScore, TheCopyIsMarkedAgainstTheCharactersAsKeyed)
{
    const struct {
        const char* name;
        bool umlautsOwnCodes;
        // Literals are split after \xdf because a hex escape takes in all hex digits that follow,
        // and the e would become part of it.
        const char* sent;       // Windows-1252, as the check log holds it
        const char* copy;       // typed as heard
        // Written letters keep their case, and a capital umlaut is spelled in capitals (AERGER),
        // while the ampersand gives small letters (ResR).
        const char* sentLine;   // what the comparison shows as sent
        int sentChars;
    } kTexts[] = {
        {"umlauts and sharp s spelled", false, "Gr\xfc\xdf" "e aus K\xf6ln", "GRUESSE AUS KOELN",
         "Gruesse aus Koeln", 15},
        {"capital umlauts spelled", false, "\xc4RGER \xd6L", "aerger oel", "AERGER OEL", 9},
        {"an umlaut typed as written is keyed the same", false, "K\xf6ln", "k\xf6ln", "Koeln", 5},
        {"umlauts as their own codes, sharp s still two", true, "Gr\xfc\xdf" "e", "gr\xfcsse", "Gr\xfcsse", 6},
        {"the exclamation mark is keyed as a full stop", true, "da! ja", "da. ja", "da. ja", 5},
        {"the ampersand is keyed as E S", true, "R&R", "RESR", "ResR", 4},
        {"characters that share a code are one", true, "a_b [x] c\\d", "a=b (x) c/d", "a=b (x) c/d", 9},
        {"characters without Morse code are not heard", true, "caf\xe9 ^ ok \xa7", "caf ok", "caf ok", 5},
        {"a word of them alone leaves one word break", false, "ab ^^ cd", "ab cd", "ab cd", 4},
    };
    for (const auto& t : kTexts) {
        SCOPED_TRACE(t.name);
        // Fresh tables for each row keep one row's umlaut setting out of the next. The setting has
        // to be applied before ScoreCopy reads the tables.
        MorseTables keying;
        keying.ApplyUmlautSetting(t.umlautsOwnCodes);
        const CopyResult r = ScoreCopy(t.sent, t.copy, keying);
        EXPECT_EQ(AlignmentLines(r).sent, t.sentLine);
        EXPECT_EQ(r.sentCharacters, t.sentChars);
        EXPECT_EQ(r.shownPercent(), 100);
        // Needed beside the 100 %, which extra characters would not lower.
        EXPECT_EQ(r.extraCharacters, 0);
    }
}

TEST(CopyScore, TheStatisticsCountTheCharactersAsKeyed)
{
    MorseTables spelled;
    spelled.ApplyUmlautSetting(false);
    const CopyResult r = ScoreCopy("Gr\xfc\xdf" "e! ja", "gruesse. ha", spelled);
    // The sent text is counted as "Gruesse. ja", so the written forms must have no entry at all.
    // count() asks for that without the exception at() throws on an absent key.
    EXPECT_EQ(r.perCharacter.count(0xFC), 0u) << "no \xfc was heard";
    EXPECT_EQ(r.perCharacter.count(0xDF), 0u);
    EXPECT_EQ(r.perCharacter.count('!'), 0u);
    EXPECT_EQ(r.perCharacter.at('s').sent, 2);
    EXPECT_EQ(r.perCharacter.at('e').sent, 2);
    EXPECT_EQ(r.perCharacter.at('.').right, 1);
    EXPECT_EQ(r.perCharacter.at('j').typedInstead.at('h'), 1);
    // A typed character without Morse code is no character heard: a fault.
    const CopyResult typed = ScoreCopy("cafe", "caf\xe9", spelled);
    // On the sent side a character without code is skipped; on the typed side it is kept, paired
    // with the e and recorded as what was typed instead.
    EXPECT_EQ(typed.rightCharacters, 3);
    EXPECT_EQ(typed.perCharacter.at('e').typedInstead.at(0xE9), 1);
}

TEST(CopyScore, CountsPerCharacterAndWorstFirst)
{
    // Sent: e five times, t three times, a and n once. Typed: one e as i,
    // one e missed, two t as m, a right, n as a.
    const CopyResult r = ScoreCopy("eeeee ttt an", "eie_e mmt aa");
    // 5 + 3 + 2 characters; the two blanks are not counted.
    ASSERT_EQ(r.sentCharacters, 10);
    const CopyCharacterCounts& e = r.perCharacter.at('e');
    EXPECT_EQ(e.sent, 5);
    EXPECT_EQ(e.right, 3);
    EXPECT_EQ(e.typedInstead.at('i'), 1);
    EXPECT_EQ(e.typedInstead.at('_'), 1);   // '_' was typed: a wrong character like any other
    const CopyCharacterCounts& t = r.perCharacter.at('t');
    EXPECT_EQ(t.right, 1);
    EXPECT_EQ(t.typedInstead.at('m'), 2);
    EXPECT_EQ(r.perCharacter.at('n').typedInstead.at('a'), 1);
    // n 0/1, t 1/3, e 3/5; a has no fault.
    EXPECT_EQ(r.worstCharacters(), (std::vector<uint8_t>{'n', 't', 'e'}));
    // The argument limits the list from its worst end, so e, with the best share of the three,
    // drops out.
    EXPECT_EQ(r.worstCharacters(2), (std::vector<uint8_t>{'n', 't'}));
}

TEST(CopyScore, CaseFoldsIntoOneCharacterAndNinetyPercentIsExact)
{
    const CopyResult r = ScoreCopy("Aa aA", "xa aa");
    // Entries are kept under the small letter, so A and a share one count: four sent, the first
    // typed as x.
    EXPECT_EQ(r.perCharacter.size(), 1u);
    EXPECT_EQ(r.perCharacter.at('a').sent, 4);
    EXPECT_EQ(r.perCharacter.at('a').right, 3);

    // 89.9 % is not 90 %, whatever a rounded display would say.
    std::string sent(1000, 'e');
    std::string copy = sent;
    // Positions 0, 9, 18 up to 900 become t: 101 faults, leaving 899 of 1000 right.
    for (int i = 0; i < 101; ++i)
        copy[size_t(i) * 9] = 't';
    const CopyResult below = ScoreCopy(sent, copy);
    EXPECT_EQ(below.rightCharacters, 899);
    EXPECT_FALSE(below.atLeastNinetyPercent());
    EXPECT_EQ(below.shownPercent(), 90);
    // One fault fewer makes 900 of 1000, and exactly 90 % must pass.
    copy[0] = 'e';
    EXPECT_TRUE(ScoreCopy(sent, copy).atLeastNinetyPercent());
}

TEST(CopyScore, ThePercentShownIsRoundedAndOnlyAFaultlessCopyShowsAHundred)
{
    // The edges: 1 of 8 is 12.5 and rounds up to 13; 999 of 1000 would round to 100 but is held at
    // 99; 0 of 0 gives 0 instead of dividing by zero.
    const struct { int right, sent, shown; } kShares[] = {
        {10, 15, 67}, {2, 3, 67}, {1, 3, 33}, {1, 2, 50}, {1, 8, 13}, {899, 1000, 90},
        {994, 1000, 99}, {999, 1000, 99}, {5, 5, 100}, {0, 5, 0}, {1, 300, 0}, {0, 0, 0},
    };
    for (const auto& s : kShares)
        EXPECT_EQ(ShownPercent(s.right, s.sent), s.shown) << s.right << " of " << s.sent;
}

// The split alignment must cost what the full table costs, on texts large
// enough to be split many times: faults the split misplaces show as a
// higher count of faults than the cheapest alignment has.
int tableCost(const std::vector<uint8_t>& s, const std::vector<uint8_t>& c)
{
    // An unmatched blank costs 1, any other unmatched character 2.
    auto gap = [](uint8_t x) { return x == ' ' ? 1 : 2; };
    auto pair = [](uint8_t a, uint8_t b) {
        // Dearer than leaving both unmatched (1 + 2 = 3), so the cheapest alignment never pairs a
        // blank with a character.
        if ((a == ' ') != (b == ' '))
            return 4;
        // A wrong character costs 2, less than the 4 of one missed and one extra. Case makes no
        // difference.
        return CopyFold(a) == CopyFold(b) ? 0 : 2;
    };
    // row[j] holds the cheapest cost of the sent characters handled so far against the first j
    // typed ones. One row is enough, as each is computed from the one before.
    std::vector<int> row(c.size() + 1, 0);
    for (size_t j = 1; j <= c.size(); ++j)
        row[j] = row[j - 1] + gap(c[j - 1]);
    for (size_t i = 1; i <= s.size(); ++i) {
        // Keeps the previous row's value at j - 1, which the update in place would otherwise lose.
        int diag = row[0];
        row[0] += gap(s[i - 1]);
        for (size_t j = 1; j <= c.size(); ++j) {
            // Read before row[j] is overwritten: it is the cost of leaving this sent character
            // missed, and the next column's diagonal.
            int up = row[j];
            row[j] = std::min({diag + pair(s[i - 1], c[j - 1]), up + gap(s[i - 1]), row[j - 1] + gap(c[j - 1])});
            diag = up;
        }
    }
    // The last entry covers both texts in full; two empty texts cost 0.
    return row.back();
}

// Prices the columns ScoreCopy returned with the same costs as tableCost, so both must change
// together. Wrong, missed and extra characters all cost 2, an unmatched word break 1.
int alignmentCost(const CopyResult& r)
{
    int cost = 0;
    for (const CopyColumn& col : r.columns) {
        if (col.mark == CopyMark::Right)
            continue;
        cost += col.isWordBreak() ? 1 : 2;
    }
    return cost;
}

TEST(CopyScore, LongTextsAlignAsCheaplyAsTheFullTable)
{
    // The standard fixes the sequence of mt19937 for a given seed, and taking remainders avoids
    // the library distributions, whose results may differ between implementations.
    std::mt19937 random(12);
    const std::string pool = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int trial = 0; trial < 6; ++trial) {
        std::string sent;
        // 120 groups of five and a blank make 720 characters per trial.
        for (int g = 0; g < 120; ++g) {
            for (int k = 0; k < 5; ++k)
                sent += pool[random() % pool.size()];
            sent += ' ';
        }
        std::string copy;
        for (char c : sent) {
            // One roll decides the fate of each character, blanks included: 0 to 4 drops it, 5 to
            // 9 replaces it, 10 to 99 keeps it, and 97 to 99 also adds one behind it.
            const unsigned roll = random() % 100;
            if (roll < 5)
                continue;                                   // missed
            if (roll < 10)
                copy += pool[random() % pool.size()];       // wrong
            else
                copy += c;
            if (roll >= 97)
                copy += pool[random() % pool.size()];       // extra
        }
        const CopyResult r = ScoreCopy(sent, copy);
        // Costs are compared, not columns, since several alignments can be equally cheap. Both
        // sides use CopyCharacters so that the table sees the texts as they are scored.
        EXPECT_EQ(alignmentCost(r), tableCost(CopyCharacters(sent), CopyCharacters(copy))) << trial;
        // Every sent and every typed character appears once, in order.
        std::string sentBack, copyBack;
        for (const CopyColumn& col : r.columns) {
            // An extra column has no sent character and a missed one no typed character; right and
            // wrong columns add to both strings.
            if (col.mark != CopyMark::Extra)
                sentBack += char(col.sent);
            if (col.mark != CopyMark::Missed)
                copyBack += char(col.typed);
        }
        // The raw strings would not match, because sent ends in a blank and outer or repeated
        // blanks are dropped before scoring.
        const auto s = CopyCharacters(sent);
        const auto c = CopyCharacters(copy);
        EXPECT_EQ(sentBack, std::string(s.begin(), s.end()));
        EXPECT_EQ(copyBack, std::string(c.begin(), c.end()));
    }
}

} // namespace
