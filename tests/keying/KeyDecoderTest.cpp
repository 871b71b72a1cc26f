// The decoder of send mode, keyed through the sampling loop with exact
// millisecond intervals.

#include "KeyingTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyDecoder, AFirstDotAndACharacterGapShowEAtTheStartSpeed)
{
    TestKey k;
    // The start assumes a unit of 100 ms: a 100 ms mark is a dot, and the
    // key-down after 300 ms ends the character.
    k.key({100, -300});
    k.down();
    EXPECT_EQ(k.display.characters, "E");
    EXPECT_EQ(k.decoder.dashThreshold, 200);
    ASSERT_EQ(k.display.speeds.size(), 1u);
    EXPECT_EQ(k.display.speeds[0], 60);
    EXPECT_EQ(k.display.log, "E");
}

TEST(KeyDecoder, ACharacterEndedByTheTimeoutIsLearnedFromLikeOneEndedByTheKey)
{
    // A D E with 50 ms dots (24 WpM), the characters ended once by the next
    // key-down and once by pauses past the timeout: the same characters and
    // the same speed, shown after each of them, either way.
    for (int32_t gapMs : {150, 2000}) {
        TestKey k;
        k.key({50, -50, 150, -gapMs, 150, -50, 50, -50, 50, -gapMs, 50});
        k.wait(2000);
        EXPECT_EQ(k.display.characters, "ADE") << gapMs;
        EXPECT_EQ(k.display.log, gapMs > 1000 ? "A D E " : "ADE ") << gapMs;
        EXPECT_EQ(k.display.speeds, (std::vector<int32_t>{120, 120, 120})) << gapMs;
    }
}

TEST(KeyDecoder, PatternsDecodeToTheLowestCodeWithTheRemaps)
{
    MorseTables tables;
    KeyDecoder decoder(tables);
    struct Case {
        const char* pattern;
        uint8_t code;
    };
    const Case cases[] = {
        {".-.-.-", '.'}, {"-.--.", '('}, {"-...-", '='}, {"........", '#'},
        {".-", 'A'},     {"--..", 'Z'},  {"-----", '0'}, {".-.-", 196},
        {"---.", 214},   {"..--", 220},  {"", ' '},      {".........", 191},
        {"-.-.-.-.-", 191},
    };
    for (const Case& c : cases)
        EXPECT_EQ(int(decoder.codeFor(c.pattern)), int(c.code)) << c.pattern;

    tables.ApplyUmlautSetting(false);
    EXPECT_EQ(int(decoder.codeFor(".-.-")), 191);   // AE has no code of its own then
}

TEST(KeyDecoder, KeyedPatternsComeOutAsTheTableSays)
{
    TestKey k;
    const int32_t u = 100;   // the prior's unit: no adaption needed
    std::vector<int32_t> keying;
    for (const char* p : {".-.-.-", "-.--.", "-...-", "........", ".-.-"}) {
        for (const char* s = p; *s; ++s) {
            keying.push_back(*s == '-' ? 3 * u : u);
            keying.push_back(-u);
        }
        keying.back() = -3 * u;
    }
    k.key(keying);
    k.down();
    EXPECT_EQ(k.display.characters, std::string(".(=#") + char(196));
}

TEST(KeyDecoder, APauseOfTwiceTheThresholdEndsTheCharacterByTheKeyDownAndOneMoreByTheTimeout)
{
    {
        TestKey k;
        k.key({100, -400});   // 2 × 200: no timeout yet
        EXPECT_EQ(k.display.characters, "");
        k.down();
        EXPECT_EQ(k.display.characters, "E");
    }
    {
        TestKey k;
        k.key({100, -401});   // one more: the timeout ends it
        EXPECT_EQ(k.display.characters, "E");
        EXPECT_EQ(k.display.speeds, std::vector<int32_t>{60});
    }
}

TEST(KeyDecoder, ALongPauseGivesExactlyOneSpace)
{
    for (int32_t pauseMs : {700, 1203, 5000, 60000}) {
        TestKey k;
        k.key({100, -100, 100, -pauseMs, 100, -300});
        k.down();
        EXPECT_EQ(k.display.log, "I E") << pauseMs;
        // The strip is drawn when its text changes, not at every timeout
        // of the pause (a pause of minutes would otherwise redraw it
        // hundreds of times when the key goes down, delaying the sidetone).
        EXPECT_EQ(k.display.lines, (std::vector<std::string>{"I", "I ", "I E"})) << pauseMs;
    }
    // With standard spacing a gap of 4 units is a character gap, one of 5 a
    // word gap.
    for (auto [gapMs, log] : {std::pair{400, "EE"}, std::pair{500, "E E"}}) {
        TestKey k;
        k.key({100, -gapMs, 100, -300});
        k.down();
        EXPECT_EQ(k.display.log, log) << gapMs;
    }
}

TEST(KeyDecoder, TheStripFreezesAfterThe201stCharacterWhileThePanelGoesOn)
{
    TestKey k;
    std::vector<int32_t> keying;
    for (int i = 0; i < 202; ++i) {
        keying.push_back(i % 2 ? 300 : 100);   // E T E T ...
        keying.push_back(-300);
    }
    k.key(keying);
    k.down();
    ASSERT_EQ(k.display.characters.size(), 202u);
    ASSERT_EQ(k.display.lines.size(), 201u);
    EXPECT_TRUE(k.decoder.stripFrozen);
    EXPECT_EQ(k.display.lines.back(), k.display.characters.substr(201 - 58, 58));
    EXPECT_EQ(k.decoder.decodedLine, k.display.characters.substr(202 - 58, 58));
    EXPECT_EQ(k.display.log.size(), 202u);
    for (const std::string& line : k.display.lines)
        EXPECT_LE(line.size(), 58u);
}

TEST(KeyDecoder, TheSpeedIsShownInWordsPerMinuteInWpmMode)
{
    TestKey k;
    k.decoder.wpmMode = true;
    k.key({100, -300});
    k.down();
    EXPECT_EQ(k.display.speeds.back(), 2400 / 200);
}

} // namespace
