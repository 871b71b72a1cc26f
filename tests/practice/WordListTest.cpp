/*
 * Feeds lines of text, two character pools and a set of options to BuildWordList and compares the
 * words it returns. The rows cover the filter by allowed characters, the splitting at spaces with
 * its limit of 255 characters, and the sorting that also removes duplicates. The last test looks
 * directly at the table from AllowedWordCharacters, which shows the effect of the pools without
 * any words. Text and pools are single-byte strings, so an umlaut is one char.
 */
#include "practice/WordList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// The pools as BuildCharacterPools makes them from the default fields:
// set 1 letters, set 2 digits and punctuation.
const std::string kLetters = "abcdefghijklmnopqrstuvwxyz";
// Holds the comma and the period, so "hund," and "hund." pass the filter as two different words;
// the hyphen, the brackets and the exclamation mark are not in it.
const std::string kDigitsPunct = "0123456789.,?/=";

// With the filter off the pools have no say: words with brackets, slashes or tabs come through.
const WordListOptions kOff{};
const WordListOptions kFilterSorted{.filter = true, .sortFiltered = true};
// Leaves umlautsOwnCodes at its default, and the rows on umlauts with own codes rely on that
// default being true.
const WordListOptions kFilterUnsorted{.filter = true, .sortFiltered = false};
// Here an umlaut passes when its base letter and e are both allowed, even if no pool contains the
// umlaut itself.
const WordListOptions kFilterTwoLetterUmlauts{.filter = true, .sortFiltered = false, .umlautsOwnCodes = false};

struct Case {
    const char* name;
    Words lines;
    // Both pools count alike for the filter; they are joined, pool1 first, so the cut at 255
    // characters hits the end of pool2.
    std::string pool1, pool2;
    WordListOptions options;
    Words expected;
};

std::string repeat(char c, size_t n) { return std::string(n, c); }

TEST(WordList, PlainTextCases)
{
    // Kept as separate strings because a hex escape takes in every hex digit after it: written in
    // one literal, the sharp s of "strasse" would swallow the e that follows.
    const std::string ae = "\xE4", oe = "\xF6", ue = "\xFC", sz = "\xDF";
    const std::string AE = "\xC4", UE = "\xDC";
    // A line of exactly 255 characters leaves no room for the space that ends
    // its last word; one of 254 characters keeps it.
    const std::string line255 = repeat('a', 250) + " bcde";
    // 249 letters and " bcde" make 254 characters, so the closing space is the 255th and still
    // fits. In line255 it would be the 256th, and bcde is never finished as a word.
    const std::string line254 = repeat('a', 249) + " bcde";
    // The 264 characters are cut to 250 letters and " bcde", the same content as line255, so the
    // cut word is lost as well and not kept as a fragment.
    const std::string line300 = repeat('a', 250) + " bcdefghij klm";

    // Some rows depend on exact counts or order. 250 x and "abcdey" make 256 pool characters, so
    // the y falls off and only the word x passes. In "der \thund x\ty" the second word starts with
    // the tab and goes, while the third has it inside and stays. In the sorting row strand comes
    // before strasse because n precedes s; the spelling with the sharp s comes first in the text
    // but last of the two in the result, and both stay because only identical words count as
    // duplicates.
    const Case cases[] = {
        {"filter off: text order, duplicates and punctuation kept",
         {"Der Hund, der Hund."}, kLetters, kDigitsPunct, kOff, {"der", "hund,", "der", "hund."}},
        {"filter and sort: sorted, each word once",
         {"Der Hund, der Hund."}, kLetters, kDigitsPunct, kFilterSorted, {"der", "hund,", "hund."}},
        {"filter without sort: text order, the duplicate stays",
         {"Der Hund, der Hund."}, kLetters, kDigitsPunct, kFilterUnsorted, {"der", "hund,", "der", "hund."}},
        {"sort without filter does nothing",
         {"zeta alpha alpha"}, kLetters, "", {.filter = false, .sortFiltered = true}, {"zeta", "alpha", "alpha"}},
        {"filter drops words with characters outside the pools",
         {"ab ac ad (x) b-c"}, "abc", "", kFilterUnsorted, {"ab", "ac"}},
        {"the pools are lowered like the text",
         {"Cab"}, "ABC", "", kFilterUnsorted, {"cab"}},
        {"the joined pools are cut at 255 characters",
         {"x y xy"}, repeat('x', 250), "abcdey", kFilterUnsorted, {"x"}},
        {"the second pool admits as the first does",
         {"12 ab 1.2"}, "", "12.", kFilterUnsorted, {"12", "1.2"}},

        // Additions for characters keyed like allowed ones.
        {"ss admitted with s", {"stra" + sz + "e"}, "aerst", "", kFilterUnsorted, {"stra" + sz + "e"}},
        {"ss not admitted without s", {"stra" + sz + "e"}, "aert", "", kFilterUnsorted, {}},
        {"! admitted with .", {"halt!"}, "ahlt", ".", kFilterUnsorted, {"halt!"}},
        {"! not admitted without .", {"halt!"}, "ahlt", ",", kFilterUnsorted, {}},
        {"umlauts as two letters: a and e admit ae",
         {"b" + ae + "r"}, "aebr", "", kFilterTwoLetterUmlauts, {"b" + ae + "r"}},
        {"umlauts as two letters: o, u and e admit oe and ue",
         {"sch" + oe + "n m" + ue + "de"}, "cdehmnosu", "", kFilterTwoLetterUmlauts,
         {"sch" + oe + "n", "m" + ue + "de"}},
        {"umlauts as two letters need the e",
         {"b" + ae + "r"}, "abr", "", kFilterTwoLetterUmlauts, {}},
        {"umlauts as two letters need the base letter",
         {"b" + ae + "r"}, "ebr", "", kFilterTwoLetterUmlauts, {}},
        {"umlauts with own codes: a and e do not admit ae",
         {"b" + ae + "r"}, "aebr", "", kFilterUnsorted, {}},
        {"umlauts with own codes: ae in a pool admits it",
         {"b" + ae + "r"}, "aebr", ae + oe + ue, kFilterUnsorted, {"b" + ae + "r"}},
        {"capital umlauts are lowered and pass with the small ones",
         {UE + "bung " + AE + "rger"}, "begnru", ae + ue, kFilterUnsorted, {ue + "bung", ae + "rger"}},

        // Splitting into words.
        {"a line that starts with a tab loses its first word",
         {"\tDer Hund bellt"}, kLetters, "", kOff, {"hund", "bellt"}},
        {"a tab inside a line: the word after it is dropped only when it starts with the tab",
         {"der \thund x\ty"}, kLetters, "", kOff, {"der", "x\ty"}},
        {"empty words from repeated, leading and trailing spaces are dropped",
         {"  a   b  "}, kLetters, "", kOff, {"a", "b"}},
        {"an empty line and a line of blanks give nothing",
         {"", " ", "   "}, kLetters, "", kOff, {}},
        {"a one-letter line is a word",
         {"a"}, kLetters, "", kOff, {"a"}},
        {"words of all lines in order",
         {"eins zwei", "", "drei"}, kLetters, "", kOff, {"eins", "zwei", "drei"}},
        {"only the space separates: punctuation and digits stay in the word",
         {"(cq) de dl1abc/p, k."}, kLetters, "", kOff, {"(cq)", "de", "dl1abc/p,", "k."}},
        {"a line of 255 characters loses its last word",
         {line255}, kLetters, "", kOff, {repeat('a', 250)}},
        {"a line of 254 characters keeps it",
         {line254}, kLetters, "", kOff, {repeat('a', 249), "bcde"}},
        {"a longer line is cut at 255 characters",
         {line300}, kLetters, "", kOff, {repeat('a', 250)}},

        // Sorting.
        {"sorting puts umlauts and ss with their base letters",
         {"zug " + ae + "pfel apfel ast stra" + sz + "e strasse strand"}, kLetters, ae, kFilterSorted,
         {"apfel", ae + "pfel", "ast", "strand", "strasse", "stra" + sz + "e", "zug"}},
        {"sorting drops duplicates, also across lines",
         {"b a", "a B"}, kLetters, "", kFilterSorted, {"a", "b"}},
        {"sorting: an empty result stays empty",
         {"xyz"}, "abc", "", kFilterSorted, {}},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since all rows share the one expectation below.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildWordList(c.lines, c.pool1, c.pool2, c.options), c.expected);
    }
}

TEST(WordList, AllowedCharactersAreTheBlankThePoolsAndTheAdditions)
{
    // The capital S is lowered before it counts: it admits s, and through s the sharp s, but not
    // itself. The period brings in the exclamation mark, and the blank needs no pool.
    const std::vector<bool> allowed = AllowedWordCharacters("Se.", "", false);
    std::string got;
    // Collects the allowed characters by rising byte value, so the expected string must be in that
    // order, with the sharp s, 0xDF, at the end. The table needs an entry for each of the 256 byte
    // values.
    for (int c = 0; c < 256; ++c)
        if (allowed[size_t(c)]) got += char(c);
    EXPECT_EQ(got, " !.es\xDF");   // no umlaut: neither a, o nor u is allowed
}

} // namespace
