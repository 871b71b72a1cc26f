// Whole keyings through the sampling loop and the decoder: senders of every
// speed from a cold start, sudden changes of speed, and the fists of
// learners (long or short dashes, wide or tight spacing, weighting, jitter).

#include "KeyingTestSupport.h"
#include "support/SenderModel.h"

#include <gtest/gtest.h>

namespace {

std::string Trimmed(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Decode(TestKey& k, const std::vector<int32_t>& keying)
{
    k.key(keying);
    k.wait(30000);
    return Trimmed(k.display.log);
}

const char kText[] = "CQ DE DL1ABC PARIS 73 THE QUICK BROWN FOX 1234567890 VVV";

// From the start's guess of 12 WpM: every character exact from the second
// on, with its word spaces, and the speed shown within a tenth at the end.
TEST(DecoderSenders, AColdStartIsExactFromTheSecondCharacterAt15To50Wpm)
{
    for (double wpm : {15.0, 20.0, 30.0, 40.0, 50.0}) {
        TestKey k;
        SenderModel model;
        model.wpm = wpm;
        const std::string decoded = Decode(k, KeyText(k.tables, kText, model));
        EXPECT_TRUE(EndsWith(decoded, std::string(kText).substr(1))) << wpm << " WpM: " << decoded;
        ASSERT_FALSE(k.display.speeds.empty());
        EXPECT_NEAR(k.display.speeds.back(), 5 * wpm, 0.1 * 5 * wpm) << wpm << " WpM";
    }
}

// A sender's first words decide how soon he is read. Those whose marks are
// all of one kind ("OM", "TO", "MM") give the speed only through the
// element gaps against the marks, and "ET" only through the dot against its
// character gap; from the start's guess of 12 WpM each must still read
// exactly from its first character: with standard timing, and with every
// mark and gap a third of a unit longer (dashes 2.5 times the element gaps),
// as a key pressed by a program's timer comes out.
TEST(DecoderSenders, AColdStartReadsTheFirstWordsExactlyAt20To40Wpm)
{
    const char* const openings[] = {"CQ DE DL1ABC", "TEST DE", "5NN TU", "OM TNX", "TO ME", "ME TOO", "MM DE",
                                    "ET AL"};
    for (const double longer : {0.0, 1.0 / 3}) {
        for (const double wpm : {20.0, 30.0, 40.0}) {
            for (const char* opening : openings) {
                TestKey k;
                SenderModel model;
                model.wpm = wpm;
                model.dotUnits += longer;
                model.dashUnits += longer;
                model.elementGapUnits += longer;
                model.characterGapUnits += longer;
                model.wordGapUnits += longer;
                EXPECT_EQ(Decode(k, KeyText(k.tables, opening, model)), opening)
                    << wpm << " WpM, each interval " << longer << " units longer";
            }
        }
    }
}

// The sender changes speed in the middle of the text: from the third
// character after the change on, everything is exact again.
TEST(DecoderSenders, ASuddenChangeOfSpeedIsFollowedWithinTwoCharacters)
{
    const std::string first = "PARIS VVV ";
    const std::string second = "THE QUICK BROWN FOX 1234567890";
    struct Case {
        double wpm, factor;
    };
    for (Case c : {Case{16, 1.5}, Case{12, 2}, Case{25, 2}, Case{20, 0.5}, Case{40, 0.5}, Case{24, 1 / 1.5}}) {
        TestKey k;
        SenderModel model;
        model.wpm = c.wpm;
        model.speedAtEnd = c.factor;
        model.jumpAt = first.size();
        const std::string decoded = Decode(k, KeyText(k.tables, first + second, model));
        EXPECT_TRUE(EndsWith(decoded, second.substr(2))) << c.wpm << " x " << c.factor << ": " << decoded;
        EXPECT_NEAR(k.display.speeds.back(), 5 * c.wpm * c.factor, 0.1 * 5 * c.wpm * c.factor)
            << c.wpm << " x " << c.factor;
    }
}

// Learners' fists, each at 12 and 25 WpM: exact from the second character.
// A character gap of 6 units is as near a standard word gap as a character
// gap; such spacing is learned during the first words ("CQ DE ").
TEST(DecoderSenders, LearnersFistsDecodeExactly)
{
    struct Fist {
        const char* name;
        double dash, characterGap, wordGap, dot = 1, elementGap = 1;
        size_t exactFrom = 1;
    };
    const Fist fists[] = {
        {"dash 2.5", 2.5, 3, 7},
        {"dash 4", 4, 3, 7},
        {"character gap 2.5", 3, 2.5, 7},
        {"character gap 6", 3, 6, 9, 1, 1, 6},
        {"word gap 5", 3, 3, 5},
        {"heavy weighting", 3.3, 2.7, 6.7, 1.3, 0.7},
        {"light weighting", 2.8, 3.2, 7.2, 0.8, 1.2},
    };
    for (const Fist& f : fists) {
        for (double wpm : {12.0, 25.0}) {
            TestKey k;
            SenderModel model;
            model.wpm = wpm;
            model.dotUnits = f.dot;
            model.dashUnits = f.dash;
            model.elementGapUnits = f.elementGap;
            model.characterGapUnits = f.characterGap;
            model.wordGapUnits = f.wordGap;
            const std::string decoded = Decode(k, KeyText(k.tables, kText, model));
            EXPECT_TRUE(EndsWith(decoded, std::string(kText).substr(f.exactFrom))) << f.name << ", " << wpm << " WpM: " << decoded;
        }
    }
}

// A hand with 15 % jitter, over 60 groups: few errors, spaces counted.
TEST(DecoderSenders, JitterOfFifteenPercentGivesFewErrors)
{
    for (double wpm : {10.0, 20.0, 30.0}) {
        TestKey k;
        SenderModel model;
        model.wpm = wpm;
        model.jitter = 0.15;
        const std::string text = RandomGroups(60, uint32_t(wpm));
        const std::string decoded = Decode(k, KeyText(k.tables, text, model, uint32_t(wpm)));
        EXPECT_LE(EditDistance(decoded, text), text.size() * 5 / 100) << wpm << " WpM: " << decoded;
    }
}

} // namespace
