// Whole practice runs in virtual time through the run controller and the
// bookkeeping, without a window: what is keyed (read back from the speaker
// edges), what the check log records and how the runs end.

#include "practice/HeadlessPractice.h"

#include "platform/VirtualTimerService.h"
#include "support/KeyedText.h"
#include "support/RecordingBus.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

/// Draws given by the test, in order; beyond them the real generator.
class ScriptedRandom : public RunRandom {
public:
    explicit ScriptedRandom(std::deque<int32_t> draws) : draws_(std::move(draws)) {}
    int32_t Random(int32_t n) override
    {
        if (draws_.empty())
            return RunRandom::Random(n);
        const int32_t d = draws_.front();
        draws_.pop_front();
        EXPECT_LT(d, n);
        return d;
    }

private:
    std::deque<int32_t> draws_;
};

class PracticeRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        practice.speedBpm = 60;   // a unit of 100 ms
        practice.durationSec = 1;
        practice.sound.toneHz = 666;
    }
    /// Only these characters in set 1, set 2 empty.
    void onlySet1(const std::string& chars)
    {
        practice.fields.text[FieldLetters] = chars;
        practice.fields.set1 = {true, false, false, false, false};
        practice.fields.set2 = {false, false, false, false, false};
    }
    KeyedText keyed() const { return DecodeKeyedText(bus.speakerEdges(), 100, practice.engine.tables); }
    /// What the read-back of a run must give for a check log: KA and its word
    /// gap, each recorded character as the table's first code of its pattern,
    /// AR at the end.
    std::string keyedFor(const std::string& log) const
    {
        const MorseTables& t = practice.engine.tables;
        std::string s = "> ";
        for (char c : log)
            s += c == ' ' ? ' ' : char(t.findCode(t.pattern(uint8_t(c)).view()));
        return s + "+";
    }

    VirtualTimerService timers{0};
    RecordingBus bus{&timers};
    HeadlessPractice practice{timers, bus};
};

} // namespace

TEST_F(PracticeRunTest, AOneSecondGroupRunKeysKaOneWholeGroupItsSpaceAndAr)
{
    onlySet1("e");
    RunRandom random(7);
    ASSERT_EQ(practice.run(PracticeMode::CharacterGroups, random), RunEnd::Completed);
    const ElementTiming& t = practice.engine.timing;
    ASSERT_EQ(t.dotMs, 100);
    ASSERT_EQ(t.dashMs, 300);

    // Element by element: KA from the first tick 50 ms after Start; its
    // silence of an element, a character and a word gap; five E; one word
    // space; AR, keyed once.
    const std::vector<SpeakerEdge> expected{
        {50, true},   {350, false},  {450, true},   {550, false},  {650, true},   {950, false},
        {1050, true}, {1150, false}, {1250, true},  {1550, false},                    // KA
        {2250, true}, {2350, false}, {2650, true},  {2750, false}, {3050, true},  {3150, false},
        {3450, true}, {3550, false}, {3850, true},  {3950, false},                    // e e e e e
        {4650, true}, {4750, false}, {4850, true},  {5150, false}, {5250, true},  {5350, false},
        {5450, true}, {5750, false}, {5850, true},  {5950, false},                    // AR
    };
    EXPECT_EQ(bus.speakerEdges(), expected);
    EXPECT_EQ(practice.log.text(), "eeeee ");   // AR is sounded, not recorded
    EXPECT_EQ(practice.book.characterCount, 5);
    EXPECT_EQ(practice.book.groupCount, 1);
    EXPECT_FALSE(practice.engine.ftmTimer.Enabled());
}

TEST_F(PracticeRunTest, TheErrorSignRepeatsTheLastWordAndTheGroupUpToTheWrongCharacter)
{
    // Pool: a b k m r s t ~ at indexes 0..7. Group 1 draws k m r s t; group
    // 2 draws a and b, then '~' with the countdown at 0 (it started at 7).
    onlySet1("abkmrst~");
    practice.durationSec = 12;
    ScriptedRandom random({2, 3, 4, 5, 6, /* group 2 */ 0, 1, 7, /* positions 2..5 */ 5, 5, 5, 5});
    ASSERT_EQ(practice.run(PracticeMode::CharacterGroups, random), RunEnd::Completed);
    const std::string log = practice.log.text();
    EXPECT_EQ(log.substr(0, 22), "kmrst ab~ kmrst assss ");
    EXPECT_EQ(keyed().text, keyedFor(log));
}

TEST_F(PracticeRunTest, TheCountdownLetsTheSeventhDrawBeTheFirstErrorSign)
{
    // '~' drawn at draws 2..6 (not at a group's first position) is replaced
    // by the pool's first character while the countdown is above 0.
    onlySet1("e~");
    ScriptedRandom random({0, 1, 1, 1, 1, /* 2nd group */ 1, 1});
    practice.durationSec = 8;
    ASSERT_EQ(practice.run(PracticeMode::CharacterGroups, random), RunEnd::Completed);
    // Draw 6 ('~' at position 1 of group 2) becomes e; draw 7 at position 2
    // is the first that stays '~'.
    // The repeat: no second space before the line's start, the first word
    // again, then position 1 of the group drawn anew.
    EXPECT_EQ(practice.log.text().substr(0, 15), "eeeee e~ eeeee ");
    EXPECT_EQ(keyed().text, keyedFor(practice.log.text()));
}

TEST_F(PracticeRunTest, PlainTextFromTheThirdWordEndsAfterTheLastWithTwoWordSpacesAndAr)
{
    practice.durationSec = 3600;
    const std::vector<std::string> words{"der", "hund,", "ist", "da."};
    RunRandom random(1);
    ASSERT_EQ(practice.run(PracticeMode::PlainText, random, words, 2), RunEnd::Completed);
    EXPECT_EQ(practice.log.text(), "ist da. ");
    const KeyedText k = keyed();
    EXPECT_EQ(k.text, keyedFor("ist da.  "));   // the closing space keyed twice
    // The closing space is keyed twice: the silence before AR is one element
    // gap, one character gap and two word gaps.
    EXPECT_EQ(k.gapBeforeMs.back(), 100 + 200 + 400 + 400);
    EXPECT_EQ(practice.book.groupCount, 2);
}

TEST_F(PracticeRunTest, RandomPlainTextFromTheLastWordSendsItOverAndOver)
{
    practice.durationSec = 6;
    const std::vector<std::string> words{"aa", "bb", "cc"};
    RunRandom random(99);
    ASSERT_EQ(practice.run(PracticeMode::RandomPlainText, random, words, 2), RunEnd::Completed);
    const std::string log = practice.log.text();
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(log, [&] { std::string s; while (s.size() < log.size()) s += "cc "; return s; }());
}

TEST_F(PracticeRunTest, AFileRunHandsOverOneBlankOfABlankLineAndNoErrorSignAfterASpace)
{
    practice.durationSec = 3600;
    // CR LF CR LF between two words reaches the key as a single CR (a
    // character without Morse code: silence of a character gap), recorded
    // as a space but not counted as a word; the '~' after the blank is
    // overwritten before it is ever keyed; letters keep their case. The
    // ending's own space is keyed, not recorded.
    StringTextSource file("ab\r\n\r\nCd ~e");
    RunRandom random(1);
    ASSERT_EQ(practice.run(PracticeMode::FileText, random, {}, 0, &file), RunEnd::Completed);
    EXPECT_EQ(practice.log.text(), "ab Cd e");
    const KeyedText k = keyed();
    EXPECT_EQ(k.text, "> ABCD E +");
    EXPECT_EQ(k.gapBeforeMs[3], 100 + 200 + 200);   // before C: the CR's character gap
    EXPECT_EQ(practice.book.groupCount, 1);         // only the real space
}

TEST_F(PracticeRunTest, AReadErrorInAFileRunEndsItLikeItsEndWithAr)
{
    practice.durationSec = 3600;
    StringTextSource file("abc def", 5);   // fails after "abc d"
    RunRandom random(1);
    EXPECT_EQ(practice.run(PracticeMode::FileText, random, {}, 0, &file), RunEnd::ReadError);
    EXPECT_EQ(keyed().text, "> ABC D +");
    EXPECT_FALSE(practice.engine.ftmTimer.Enabled());
}

TEST_F(PracticeRunTest, AOneSecondRunOfEveryKindSendsOneWholeUnit)
{
    struct Case {
        PracticeMode mode;
        const char* name;
    };
    for (Case c : {Case{PracticeMode::LetterGroups, "letters"}, Case{PracticeMode::PseudoCallsigns, "callsigns"},
                   Case{PracticeMode::PlainText, "text"}}) {
        SCOPED_TRACE(c.name);
        VirtualTimerService t{0};
        RecordingBus b{&t};
        HeadlessPractice p{t, b};
        p.speedBpm = 60;
        p.durationSec = 1;
        RunRandom random(5);
        ASSERT_EQ(p.run(c.mode, random, {"word", "two"}), RunEnd::Completed);
        const std::string log = p.log.text();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.find(' '), log.size() - 1) << log;   // one unit, closed by its space
        EXPECT_EQ(p.book.groupCount, 1);
        const KeyedText k = DecodeKeyedText(b.speakerEdges(), 100, p.engine.tables);
        EXPECT_EQ(k.text.back(), '+');
    }
}
