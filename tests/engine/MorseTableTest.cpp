/*
 * Checks the table that maps a character code from 0 to 255 to a Morse pattern and a weight, and
 * the lookup from pattern back to code. Patterns consist of dots, dashes and '+', which marks a
 * character gap inside one entry; a blank has the pattern " ". ApplyUmlautSetting rewrites entries
 * of a MorseTables object in place, so each test that needs a table builds its own.
 */
#include "engine/MorseTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The code is unsigned so that values such as 0xDF stay positive as table indexes.
struct Row {
    uint8_t code;
    const char* pattern;
    int16_t weight;
};

TEST(MorseTable, EntriesThatDifferFromWhatOneExpects)
{
    MorseTables t;
    const Row rows[] = {
        {'!', ".-.-.-", 2}, {'.', ".-.-.-", 2},
        {'(', "-.--.", 2},  {'<', "-.--.", 2},   {'[', "-.--.", 2},  {'{', "-.--.", 2},
        {')', "-.--.-", 2}, {']', "-.--.-", 2},  {'}', "-.--.-", 2},
        {'/', "-..-.", 2},  {'\\', "-..-.", 2},  {'|', "-..-.", 2},
        {'=', "-...-", 2},  {'_', "-...-", 2},   {'\'', ".----.", 2}, {'`', ".----.", 2},
        {'&', ".+...", 2},  {0xDF, "...+...", 2}, {0xE1, "...+...", 2},
        {'#', "........", 0}, {'~', "........", 0},
        {'%', "...-.", 1},  {'>', "-.-.-", 2},   {'+', ".-.-.", 2},  {'*', "...-.-", 2}, {'@', ".-...", 2},
        {' ', " ", 0},      {0x13, " ", 0},
        {'0', "-----", 2},  {'9', "----.", 2},   {'?', "..--..", 2}, {'$', "...-..-", 2},
        {'A', ".-", 1},     {'a', ".-", 1},      {'Q', "--.-", 1},   {'z', "--..", 1},
        {0xC4, ".-.-", 1},  {0x8E, ".-.-", 1},   {0x99, "---.", 1},  {0xFC, "..--", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("code ") + std::to_string(r.code));
        EXPECT_EQ(t.pattern(r.code).view(), r.pattern);
        EXPECT_EQ(t.weight(r.code), r.weight);
    }
}

TEST(MorseTable, OnlyTheListedCodesHaveAPattern)
{
    MorseTables t;
    int nonEmpty = 0;
    for (int c = 0; c < 256; ++c) {
        const bool has = !t.pattern(uint8_t(c)).empty();
        nonEmpty += has;
        // Weight 0 exactly for the empty patterns, and blank, 19, # and ~.
        const bool silentWeight = c == ' ' || c == 0x13 || c == '#' || c == '~';
        // The check works both ways: a zero weight on a keyed character fails, and so does a
        // nonzero weight on an empty entry.
        EXPECT_EQ(t.weight(uint8_t(c)) == 0, !has || silentWeight) << c;
    }
    EXPECT_EQ(nonEmpty, 109);
    EXPECT_TRUE(t.pattern('^').empty());
    EXPECT_TRUE(t.pattern(0xE9).empty());   // é: not an umlaut
    EXPECT_TRUE(t.pattern(0x7F).empty());
    for (int c = 'A'; c <= 'Z'; ++c)
        EXPECT_EQ(t.pattern(uint8_t(c)), t.pattern(uint8_t(c + 32)));
}

TEST(MorseTable, UmlautSettingSwitchesAllTwelveCodesBothWays)
{
    MorseTables t;
    // Each letter has four codes, its small and capital form in the DOS code page and in the
    // Windows one: 0x84 and 0x8E, then 0xC4 and 0xE4 for ä.
    const uint8_t ae[] = {0x84, 0x8E, 0xC4, 0xE4}, oe[] = {0x94, 0x99, 0xD6, 0xF6}, ue[] = {0x81, 0x9A, 0xDC, 0xFC};
    // Switched off, an umlaut is spelled as two letters: ".-+." is A, a character gap, then E. Its
    // weight rises from 1 to 2 with it.
    t.ApplyUmlautSetting(false);
    for (uint8_t c : ae) EXPECT_EQ(t.pattern(c).view(), ".-+.");
    for (uint8_t c : oe) EXPECT_EQ(t.pattern(c).view(), "---+.");
    for (uint8_t c : ue) EXPECT_EQ(t.pattern(c).view(), "..-+.");
    for (const uint8_t* set : {ae, oe, ue})
        for (int i = 0; i < 4; ++i) EXPECT_EQ(t.weight(set[i]), 2);
    EXPECT_EQ(t.pattern(0xDF).view(), "...+...");   // ß does not depend on it

    // Applied to the same object, so the spelled patterns have to be replaced again.
    t.ApplyUmlautSetting(true);
    for (uint8_t c : ae) EXPECT_EQ(t.pattern(c).view(), ".-.-");
    for (uint8_t c : oe) EXPECT_EQ(t.pattern(c).view(), "---.");
    for (uint8_t c : ue) EXPECT_EQ(t.pattern(c).view(), "..--");
    for (const uint8_t* set : {ae, oe, ue})
        for (int i = 0; i < 4; ++i) EXPECT_EQ(t.weight(set[i]), 1);
}

// Where several codes share a pattern the lowest one wins: '!' (33) before '.' (46), '#' before
// '~', and the capital V before the small one. A pattern that isn't in the table, such as seven
// dots, gives 0.
TEST(MorseTable, ReverseLookupRunsUpwardsFromTheBlank)
{
    MorseTables t;
    EXPECT_EQ(t.findCode(".-.-.-"), '!');
    EXPECT_EQ(t.findCode("-.--."), '(');
    EXPECT_EQ(t.findCode("...-"), 'V');
    EXPECT_EQ(t.findCode("........"), '#');
    EXPECT_EQ(t.findCode("......."), 0);
}

TEST(MorseTable, ProsignsAreShownBracketed)
{
    EXPECT_EQ(ProsignNotation('>'), "[KA]");
    EXPECT_EQ(ProsignNotation('+'), "[AR]");
    EXPECT_EQ(ProsignNotation('*'), "[SK]");
    EXPECT_EQ(ProsignNotation('%'), "[VE]");
    EXPECT_EQ(ProsignNotation('@'), "[AS]");
    // '~' has a pattern of its own in the table but is no prosign here, so it comes back
    // unchanged.
    EXPECT_EQ(ProsignNotation('~'), "~");
    EXPECT_EQ(ProsignNotation('K'), "K");
}

} // namespace
