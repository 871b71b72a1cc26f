// The decoder of send mode, keyed through the sampling loop with exact
// millisecond intervals.

#include "KeyingTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyDecoder, AFirstDotAndACharacterGapShowEAtNinety)
{
    TestKey k;
    // The first key-down counts as a short gap of 0 (unitCount 2, unitSum 100),
    // the 100 ms mark adds 100; the key-down after 300 ms ends the character.
    k.key({100, -300});
    k.down();
    EXPECT_EQ(k.display.characters, "E");
    EXPECT_EQ(k.decoder.dashThreshold, 400 / 3);
    ASSERT_EQ(k.display.speeds.size(), 1u);
    EXPECT_EQ(k.display.speeds[0], 90);
    EXPECT_EQ(k.display.log, "E");
}

TEST(KeyDecoder, ADashAfterTheEIsEndedByTheNextKeyDownOrByTheTimeout)
{
    {
        TestKey k;
        k.key({100, -300});
        k.down();
        k.upAfter(300);
        k.wait(200);
        k.down();
        EXPECT_EQ(k.display.characters, "ET");
        EXPECT_EQ(k.decoder.dashThreshold, 200);
        EXPECT_EQ(k.display.speeds.back(), 60);
    }
    {
        // With a 300 ms gap the pause passes 2 × 133 first: the timeout shows
        // the T, the threshold stays, and the 33 ms left before the key-down
        // count as one more short unit.
        TestKey k;
        k.key({100, -300});
        k.down();
        k.upAfter(300);
        k.wait(2 * 133);
        EXPECT_EQ(k.display.characters, "E");
        k.wait(1);
        EXPECT_EQ(k.display.characters, "ET");
        k.wait(33);
        k.down();
        EXPECT_EQ(k.decoder.dashThreshold, 133);
        EXPECT_EQ(k.display.speeds.size(), 1u);
        EXPECT_EQ(k.decoder.unitSum, 100 + 33);
        EXPECT_EQ(k.decoder.unitCount, 2);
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

TEST(KeyDecoder, APauseOfExactlyTwiceTheThresholdStillEndsTheCharacterByTheKeyDown)
{
    {
        TestKey k;
        k.key({100, -400});   // 2 × 200: no timeout yet
        k.down();
        EXPECT_EQ(k.display.characters, "E");
        EXPECT_EQ(k.display.speeds.size(), 1u);   // the threshold was updated
        EXPECT_EQ(k.decoder.dashThreshold, 133);
    }
    {
        TestKey k;
        k.key({100, -401});   // one more: the timeout ends it
        EXPECT_EQ(k.display.characters, "E");
        k.down();
        EXPECT_TRUE(k.display.speeds.empty());
        EXPECT_EQ(k.decoder.dashThreshold, 200);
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
    // A gap of more than 4 but at most 6 units gives no space.
    TestKey k;
    k.key({100, -500, 100, -300});
    k.down();
    EXPECT_EQ(k.display.log, "EE");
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
    EXPECT_EQ(k.display.speeds.back(), 2400 / 133);
}

} // namespace
