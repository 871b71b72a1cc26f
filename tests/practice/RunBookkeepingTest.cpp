// The bookkeeping after each hand-over: counts, time and speed, the speed
// variation, the read-along line and what reaches the check log.

#include "practice/HeadlessPractice.h"
#include "practice/RunBookkeeping.h"

#include "platform/VirtualTimerService.h"
#include "support/RecordingBus.h"

#include <gtest/gtest.h>

namespace {

struct ShownFigures : RunDisplay {
    void showCharacterCount(int32_t n) override { characters = n; }
    void showGroupCount(int16_t n) override { groups = n; }
    void showSeconds(int32_t s) override { seconds = s; }
    void showAchievedSpeed(int32_t v) override { achieved = v; }
    void showSetSpeed(int32_t v) override { setSpeed = v; }
    void showReadAlong(const std::string& line) override
    {
        readAlong = line;
        ++readAlongShown;
    }
    int32_t characters = -1, groups = -1, seconds = -1, achieved = -1, setSpeed = -1;
    std::string readAlong;
    int readAlongShown = 0;
};

class BookkeepingTest : public ::testing::Test {
protected:
    /// Hands `text` over one character after the other at `atMs` each
    /// (after the run's start at 0), accounting as the run loop does.
    void handOver(std::string_view text, TimeMs atMs = 0)
    {
        for (char c : text) {
            state.nextChar = uint8_t(c);
            book.AccountSentCharacter(double(atMs) / kMsPerDay, base);
        }
    }

    SequencerState state;
    MorseTables tables;
    CheckLogBuffer log;
    ShownFigures shown;
    RunBookkeeping book{state, tables, log, shown};
    int16_t base = 100;
};

} // namespace

TEST_F(BookkeepingTest, TheAchievedSpeedInLettersAndWordsPerMinute)
{
    struct Case {
        int32_t characters;
        double seconds;
        bool wpm;
        int32_t shown;
    };
    const Case cases[] = {
        {100, 60.0, false, 100}, {100, 60.0, true, 20}, {204, 60.0, true, 41}, {202, 60.0, true, 40},
        {5, 1.8, false, 167},    {0, 10.0, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunBookkeeping::AchievedSpeed(c.characters, c.seconds / 86400.0, c.wpm), c.shown)
            << c.characters << " in " << c.seconds << " s";
    // The set speed in WpM: (BpM × 10 + 25) div 50.
    EXPECT_EQ(RunBookkeeping::ShownSpeed(204, true), 41);
    EXPECT_EQ(RunBookkeeping::ShownSpeed(202, true), 40);
}

TEST_F(BookkeepingTest, CountsWeighTheCharactersAndSpacesCountGroups)
{
    state.runStartTime = 0.0;
    handOver("ab1 c", 60'000);   // the last 'c' is still in the slot
    handOver("  ", 60'000);
    EXPECT_EQ(book.characterCount, 1 + 1 + 2 + 1);   // a digit weighs 2
    EXPECT_EQ(book.groupCount, 2);
    EXPECT_EQ(shown.characters, 5);
    EXPECT_EQ(shown.seconds, 60);
    EXPECT_EQ(shown.achieved, 5);
    EXPECT_EQ(log.text(), "ab1 c ");
}

TEST_F(BookkeepingTest, TheSpeedVariationAtTheWordSpaces)
{
    struct Case {
        SpeedVariation mode;
        int16_t target;
        int32_t atSeconds;
        int16_t speed;
    };
    // spnBpm 100, interval 60 s, evaluated at the next word space.
    const Case cases[] = {
        {SpeedVariation::Continuous, 200, 30, 150}, {SpeedVariation::Continuous, 200, 60, 200},
        {SpeedVariation::Continuous, 200, 90, 150}, {SpeedVariation::Continuous, 200, 120, 100},
        {SpeedVariation::Continuous, 50, 30, 75},   // downwards works as well
        {SpeedVariation::Once, 200, 30, 150},       {SpeedVariation::Once, 200, 60, 200},
        {SpeedVariation::Once, 200, 150, 200},      {SpeedVariation::Once, 80, 30, 100},
        {SpeedVariation::Off, 200, 30, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " to " << c.target << " at " << c.atSeconds << " s");
        state = SequencerState{};
        state.speedBpm = base;
        book.startRun();
        book.variation = c.mode;
        book.variationTargetBpm = c.target;
        book.variationIntervalSec = 60;
        // Once rises step by step through the word spaces before it.
        if (c.mode == SpeedVariation::Once)
            for (int32_t s = 0; s < c.atSeconds; s += 15)
                handOver("a ", TimeMs(s) * 1000);
        state.timingDirty = false;
        handOver("e ", TimeMs(c.atSeconds) * 1000);
        EXPECT_EQ(state.speedBpm, c.speed);
        if (c.mode == SpeedVariation::Continuous) {
            EXPECT_TRUE(state.timingDirty);
        }
    }
}

TEST_F(BookkeepingTest, TheReadAlongLineKeepsTheLast40CharactersInLowerCase)
{
    book.readAlong = ReadAlongMode::EachCharacter;
    handOver("DL1ABC +");
    handOver(" ");
    EXPECT_EQ(shown.readAlong, "dl1abc [AR]");   // the '+' in its written form
    EXPECT_EQ(log.text(), "DL1ABC [AR]");
    handOver(std::string(50, 'X') + " ");
    EXPECT_EQ(shown.readAlong, std::string(40, 'x'));

    // After each word: shown at every space, the line up to the word.
    book.readAlong = ReadAlongMode::AfterEachWord;
    book.startRun();
    shown.readAlongShown = 0;
    handOver("ab cd ");
    EXPECT_EQ(shown.readAlong, "ab");   // the line up to the word just finished; "cd" with the next space
    EXPECT_EQ(shown.readAlongShown, 1);
    EXPECT_EQ(ReadAlongDisabledText(false), " -- GESPERRT -- ");
    EXPECT_EQ(ReadAlongDisabledText(true), " -- DISABLED -- ");
}

TEST(RunBookkeepingInRuns, LongRunsBreakLogLinesAfter800CharactersAndWrapTheBuffer)
{
    VirtualTimerService timers{0};
    RecordingBus bus{&timers};
    HeadlessPractice p{timers, bus};
    p.speedBpm = 600;
    p.durationSec = 3600;   // about 30 000 characters
    p.fields.text[FieldLetters] = "e";
    p.fields.set1 = {true, false, false, false, false};
    ASSERT_EQ(p.run(PracticeMode::CharacterGroups, uint64_t(3)), RunEnd::Completed);

    // Each line: 133 groups of "eeeee " are 798 characters, the 134th group
    // ends the line at 804 with CR LF; so the line breaks lie 806 bytes
    // apart wherever the buffer now starts.
    const std::string text = p.log.text();
    std::vector<size_t> breaks;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        breaks.push_back(at);
    ASSERT_GT(breaks.size(), 10u);
    size_t regular = 0;
    for (size_t i = 1; i < breaks.size(); ++i)
        regular += breaks[i] - breaks[i - 1] == 806;
    EXPECT_GE(regular, breaks.size() - 2);   // all but the seam where the buffer came round
    // The buffer has come round: the text runs up to the limit at which the
    // write index returns to 0, the index is somewhere inside it.
    EXPECT_EQ(text.size(), size_t(CheckLogBuffer::kWrapAbove + 1));
    EXPECT_GT(p.book.characterCount, 16384);
    EXPECT_LT(p.log.writeIndex(), CheckLogBuffer::kSize);
}

TEST(RunBookkeepingInRuns, ARunAcrossMidnightKeepsItsTimeAndSpeed)
{
    // The virtual clock starts 10 s before midnight.
    VirtualTimerService timers{0, 1.0 - 10.0 / 86400.0};
    RecordingBus bus{&timers};
    HeadlessPractice p{timers, bus};
    p.speedBpm = 60;
    p.durationSec = 30;
    p.fields.text[FieldLetters] = "e";
    p.fields.set1 = {true, false, false, false, false};
    ASSERT_EQ(p.run(PracticeMode::CharacterGroups, uint64_t(1)), RunEnd::Completed);
    const int32_t seconds = RunBookkeeping::SecondsOf(p.book.elapsed);
    EXPECT_GE(seconds, 30);
    EXPECT_LT(seconds, 35);
    EXPECT_GT(RunBookkeeping::AchievedSpeed(p.book.characterCount, p.book.elapsed, false), 100);
}
