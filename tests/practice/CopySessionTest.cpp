// A session of typed copy: the text of the last run taken from the check
// log, a run scored once, the lesson note.

#include "practice/CopySession.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void logText(CheckLogBuffer& log, CopySession& session, std::string_view text)
{
    for (char c : text) {
        log.recordKeyed(uint8_t(c));
        session.characterLogged(log);
    }
}

TEST(CopySession, TheLastRunsTextComesFromTheCheckLog)
{
    QTemporaryDir dir;
    CopySession session(dir.filePath("QuillboxStats.txt"));
    CheckLogBuffer log;
    EXPECT_FALSE(session.haveSentText());

    session.runStarted(log, 0, MorseTables());
    logText(log, session, "abcde fghij +");
    session.runFinished(log);
    EXPECT_EQ(session.sentText(), "abcde fghij [AR]");

    log.separateRun();
    session.runStarted(log, 3, MorseTables());
    logText(log, session, "qrst +");
    session.runFinished(log);
    EXPECT_EQ(session.sentText(), "qrst [AR]");
    EXPECT_EQ(session.lastLesson(), 3);
}

TEST(CopySession, ARunThatFillsTheLogStillGivesItsText)
{
    QTemporaryDir dir;
    CopySession session(dir.filePath("QuillboxStats.txt"));
    CheckLogBuffer log;
    logText(log, session, std::string(16000, 'x'));   // an earlier run, nearly full
    log.separateRun();
    session.runStarted(log, 0, MorseTables());
    std::string run;
    for (int g = 0; g < 120; ++g)
        run += "kmrs+ ";   // prosigns across the return to the start
    logText(log, session, run);
    session.runFinished(log);
    std::string expected;
    for (int g = 0; g < 120; ++g)
        expected += "kmrs[AR] ";
    // Line ends may fall into the run; they are blanks to the comparison.
    EXPECT_EQ(ScoreCopy(session.sentText(), expected).shownPercent(), 100);
    EXPECT_EQ(ScoreCopy(session.sentText(), expected).sentCharacters, 600);
}

TEST(CopySession, ARunCountsOnceAndTheLessonNoteFollows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("QuillboxStats.txt");
    CopySession session(path);
    EXPECT_EQ(session.loadOutcome(), CharStatsFile::LoadOutcome::NoFile);

    for (int run = 0; run < 3; ++run) {
        session.setSentText("abcde fghij", 5);
        EXPECT_FALSE(session.suggestedLesson());
        const CopyResult first = session.score("abcde fxhij", "t");   // 90 %
        EXPECT_EQ(first.shownPercent(), 90);
        // Scored again with a slip: replaces the first score of this run.
        const CopyResult again = session.score("abxde fxhij", "t");
        EXPECT_EQ(again.shownPercent(), 80);
        if (run < 2)
            session.score("abcde fxhij", "t");
    }
    // Two runs at 90 %, the last one at 80 %: no note.
    EXPECT_EQ(session.stats().runs.size(), 3u);
    EXPECT_EQ(session.stats().totals.at('c').sent, 3);
    EXPECT_FALSE(session.suggestedLesson());
    session.score("abcde fghij", "t");
    EXPECT_EQ(session.suggestedLesson(), 6);

    // Read back: three runs, the last one perfect.
    CopySession later(path);
    EXPECT_EQ(later.loadOutcome(), CharStatsFile::LoadOutcome::Read);
    ASSERT_EQ(later.stats().runs.size(), 3u);
    EXPECT_EQ(later.stats().runs.back().right, 10);
    EXPECT_EQ(later.stats().totals.at('g').typedInstead.at('x'), 2);

    // Lesson 18 suggests "all characters" (19); 19 and runs outside the
    // course suggest nothing.
    for (int lesson : {18, 19, 0}) {
        for (int run = 0; run < 3; ++run) {
            later.setSentText("ab", lesson);
            later.score("ab", "t");
        }
        EXPECT_EQ(later.suggestedLesson(), lesson == 18 ? std::optional<int>(19) : std::nullopt) << lesson;
    }

    EXPECT_TRUE(later.clearStats());
    EXPECT_TRUE(CopySession(path).stats().empty());
}

// A copy with nothing typed (a run heard without typing, ended at once, or
// started by accident) is no score: it must not reach the statistics, the
// weighting or the lesson note. The last score can be taken back.
TEST(CopySession, NothingTypedIsNotScoredAndTheLastScoreCanBeTakenBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("QuillboxStats.txt");
    CopySession session(path);
    session.setSentText("kkkkk mmmmm", 3);
    const int weightBefore = session.weighting().weight('k');
    for (const char* nothing : {"", "  \r\n\t ", "+", "[AR]"}) {
        const CopyResult r = session.score(nothing, "t");
        EXPECT_FALSE(r.anythingTyped()) << nothing;
        EXPECT_EQ(r.missedCharacters, 10) << nothing;
        EXPECT_TRUE(session.stats().empty()) << nothing;
        EXPECT_FALSE(session.canTakeBack()) << nothing;
    }
    EXPECT_EQ(session.weighting().weight('k'), weightBefore);
    EXPECT_FALSE(QFile::exists(path)) << "nothing was written";

    session.score("kkkkk mmmmm", "t1");
    const int weightOfTheFirst = session.weighting().weight('k');
    session.setSentText("kkkkk", 3);
    session.score("kxxxk", "t2");
    ASSERT_EQ(session.stats().runs.size(), 2u);
    ASSERT_NE(session.weighting().weight('k'), weightOfTheFirst);
    ASSERT_TRUE(session.canTakeBack());
    EXPECT_TRUE(session.takeBackLastScore());
    ASSERT_EQ(session.stats().runs.size(), 1u);
    EXPECT_EQ(session.stats().runs.back().when, "t1");
    EXPECT_EQ(session.stats().totals.at('k').sent, 5);
    EXPECT_EQ(session.stats().totals.at('k').typedInstead.count('x'), 0u);
    EXPECT_EQ(session.weighting().weight('k'), weightOfTheFirst);
    EXPECT_EQ(CopySession(path).stats(), session.stats()) << "the file follows";
    // Once: the run before is not taken back with it.
    EXPECT_FALSE(session.canTakeBack());
    EXPECT_FALSE(session.takeBackLastScore());
    EXPECT_EQ(session.stats().runs.size(), 1u);

    // Scored again, the run counts anew, and once.
    session.score("kkkkk", "t3");
    session.score("kkkkk", "t3");
    EXPECT_EQ(session.stats().runs.size(), 2u);
    EXPECT_TRUE(session.canTakeBack());
    EXPECT_TRUE(session.clearStats());
    EXPECT_FALSE(session.canTakeBack());
}

} // namespace
