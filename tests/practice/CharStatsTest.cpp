// The per-character statistics and their file: three scored runs read back,
// a damaged file kept aside, a file that may not be written.

#include "practice/CharStats.h"

#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Three runs: the first with faults, the second with a prosign and an
// umlaut, the third perfect.
CharStatsFile threeRuns(const QString& path)
{
    CharStatsFile file(path);
    EXPECT_EQ(file.load(), CharStatsFile::LoadOutcome::NoFile);
    EXPECT_TRUE(file.addRun(ScoreCopy("eeeee ttt an", "eiee mmt aa"), "2026-12-20 10:00:00", 3));
    EXPECT_TRUE(file.addRun(ScoreCopy("ab= [SK] \xe4=", "ab= [VE] \xc4="), "2026-12-20 10:05:00", 3));
    EXPECT_TRUE(file.addRun(ScoreCopy("abcde", "ABCDE"), "2026-12-20 10:10:00", 0));
    return file;
}

TEST(CharStats, ThreeScoredRunsReadBack)
{
    QTemporaryDir dir;
    const QString path = CharStatsFile::pathBeside(dir.filePath("Quillbox.INI"));
    EXPECT_EQ(path, dir.filePath("QuillboxStats.txt"));
    const CharStatsFile written = threeRuns(path);

    const CharStats& s = written.stats();
    ASSERT_EQ(s.runs.size(), 3u);
    EXPECT_EQ(s.runs[0].sent, 10);
    EXPECT_EQ(s.runs[0].right, 5);
    EXPECT_EQ(s.runs[1].right, 5);   // [SK] taken for [VE]
    EXPECT_EQ(s.runs[2].lesson, 0);
    // a: run 1 right once, run 2 once, run 3 once; n taken for a.
    EXPECT_EQ(s.totals.at('a').sent, 3);
    EXPECT_EQ(s.totals.at('a').right, 3);
    EXPECT_EQ(s.totals.at('n').typedInstead.at('a'), 1);
    EXPECT_EQ(s.totals.at('e').missed, 1);
    EXPECT_EQ(s.totals.at('e').typedInstead.at('i'), 1);
    EXPECT_EQ(s.totals.at('t').typedInstead.at('m'), 2);
    EXPECT_EQ(s.totals.at('*').typedInstead.at('%'), 1);
    EXPECT_EQ(s.totals.at('\xe4').right, 1);   // Ä copied as ä
    EXPECT_EQ(s.totals.at('=').sent, 2);

    // The file is text a learner can read.
    const QByteArray bytes = readAll(path);
    EXPECT_TRUE(bytes.contains("[characters]\n"));
    EXPECT_TRUE(bytes.contains("\ne\t6\t4\t1\ti=1\n"));
    EXPECT_TRUE(bytes.contains("\n[SK]\t1\t0\t0\t[VE]=1\n"));
    EXPECT_TRUE(bytes.contains(QString::fromUtf8("\n\xc3\xa4\t1\t1\t0\t\n").toUtf8()));   // ä in UTF-8
    EXPECT_TRUE(bytes.contains("\n2026-12-20 10:00:00\t3\t10\t5\ta=1/1 e=3/5 n=0/1 t=1/3\n"));

    CharStatsFile reread(path);
    EXPECT_EQ(reread.load(), CharStatsFile::LoadOutcome::Read);
    EXPECT_TRUE(reread.stats() == written.stats());
}

TEST(CharStats, RecentSharesAndTheLessonNote)
{
    CharStats s;
    s.addRun(ScoreCopy("aaaa", "aaab"), "1", 5);    // 75 %
    s.addRun(ScoreCopy("aaaaaaaaaa", "aaaaaaaaab"), "2", 5);   // 90 %
    s.addRun(ScoreCopy("bbbbbbbbbb", "bbbbbbbbbb"), "3", 4);   // another lesson between
    s.addRun(ScoreCopy("aaaaaaaaaa", "aaaaaaaaaa"), "4", 5);
    EXPECT_FALSE(s.lessonMastered(5));   // the 75 % is one of the last three of lesson 5
    s.addRun(ScoreCopy("aaaaaaaaaa", "aaaaaaaaaa"), "5", 5);
    EXPECT_TRUE(s.lessonMastered(5));
    EXPECT_FALSE(s.lessonMastered(4));   // once only
    s.addRun(ScoreCopy("aaaaaaaaaa", "aaaaaaaabb"), "6", 5);   // 80 %
    EXPECT_FALSE(s.lessonMastered(5));

    const auto last2 = s.recentShares(2);
    EXPECT_EQ(last2.at('a'), (RightOfSent{18, 20}));
    EXPECT_FALSE(last2.count('b'));
    EXPECT_EQ(s.recentShares(100).at('b'), (RightOfSent{10, 10}));

    // A copy of nothing sent is no run.
    s.addRun(ScoreCopy("", "abc"), "7", 5);
    EXPECT_EQ(s.runs.size(), 6u);
}

TEST(CharStats, OnlyTheNewestRunsAreKept)
{
    CharStats s;
    for (size_t i = 0; i < CharStats::kKeptRuns + 5; ++i)
        s.addRun(ScoreCopy("e", "e"), std::to_string(i), 1);
    ASSERT_EQ(s.runs.size(), CharStats::kKeptRuns);
    EXPECT_EQ(s.runs.front().when, "5");
    EXPECT_EQ(s.totals.at('e').sent, int(CharStats::kKeptRuns + 5));
}

TEST(CharStats, ADamagedFileIsKeptAsideAndTheStatisticsStartAfresh)
{
    const QByteArray good = [] {
        CharStats s;
        s.addRun(ScoreCopy("abc", "abx"), "2026-12-20 10:00:00", 2);
        return QByteArray::fromStdString(s.toText());
    }();
    ASSERT_TRUE(CharStats::fromText(good.toStdString()));

    struct Damage {
        const char* name;
        QByteArray bytes;
    };
    const Damage damages[] = {
        {"cut off in a line", good.left(good.lastIndexOf("[runs]") - 8)},
        {"counts that do not add up", QByteArray(good).replace("c\t1\t0\t0", "c\t2\t0\t0")},
        {"a word for a number", QByteArray(good).replace("\t2\t3\t2\t", "\tzwei\t3\t2\t")},
        {"right above sent", QByteArray(good).replace("a=1/1", "a=2/1")},
        {"a line outside any section", "hello\n" + good},
        {"two characters in one field", QByteArray(good).replace("\nb\t", "\nbb\t")},
        {"not UTF-8", QByteArray(good).replace("a=1/1", "\xe4=1/1")},
        {"binary garbage", QByteArray("\x00\x01\x02\xff", 4)},
        // Counts beyond what the program writes: near 2^31 they wrapped
        // negative in the next save, and the next start then moved the
        // program's own file aside.
        {"a total count beyond the limit", QByteArray(good).replace("c\t1\t0\t0", "c\t2147483600\t0\t2147483600")},
        {"a total just beyond the limit", QByteArray(good).replace("c\t1\t0\t0", "c\t10000001\t0\t10000001")},
        {"typed instead beyond the limit",
         QByteArray(good).replace("c\t1\t0\t0\t", "c\t2147483646\t0\t0\tx=2147483646")},
        {"typed instead adding up beyond 32 bits",
         QByteArray(good).replace("c\t1\t0\t0\t", "c\t8000000\t0\t0\tx=2000000000 y=2000000000")},
        {"a run's count beyond the limit", QByteArray(good).replace("\t2\t3\t2\t", "\t2\t2147483647\t2\t")},
        {"a run's share beyond the limit", QByteArray(good).replace("a=1/1", "a=1/2147483647")},
        // Larger than any file of the program's: 16 MB of comment lines.
        {"larger than 16 MB", good + QByteArray(16 * 1024 * 1024, '#') + "\n"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("QuillboxStats.txt");
        const QString ini = dir.filePath("Quillbox.INI");
        ASSERT_TRUE(writeAll(path, d.bytes));
        ASSERT_TRUE(writeAll(ini, "[Allgemein]\r\nBpM=60\r\n"));
        CharStatsFile file(path);
        EXPECT_EQ(file.load(), CharStatsFile::LoadOutcome::KeptAside);
        EXPECT_TRUE(file.stats().empty());
        EXPECT_EQ(file.keptAsidePath(), path + ".damaged");
        EXPECT_EQ(readAll(path + ".damaged"), d.bytes);
        EXPECT_FALSE(QFile::exists(path));
        // Scoring goes on into a fresh file; the settings file is untouched.
        EXPECT_TRUE(file.addRun(ScoreCopy("ab", "ab"), "now", 0));
        CharStatsFile again(path);
        EXPECT_EQ(again.load(), CharStatsFile::LoadOutcome::Read);
        EXPECT_EQ(again.stats().runs.size(), 1u);
        EXPECT_EQ(readAll(ini), "[Allgemein]\r\nBpM=60\r\n");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
    }

    // A second damage does not overwrite the first one kept aside.
    QTemporaryDir dir;
    const QString path = dir.filePath("QuillboxStats.txt");
    ASSERT_TRUE(writeAll(path, "first damage"));
    CharStatsFile(path).load();
    ASSERT_TRUE(writeAll(path, "second damage"));
    CharStatsFile file(path);
    file.load();
    EXPECT_EQ(file.keptAsidePath(), path + ".damaged-2");
    EXPECT_EQ(readAll(path + ".damaged"), "first damage");
    EXPECT_EQ(readAll(path + ".damaged-2"), "second damage");
}

TEST(CharStats, TotalsAtTheLimitStayThereAndTheFileReadsBack)
{
    CharStats s;
    CopyCharacterCounts full;
    full.sent = CharStats::kMaxCount;
    full.right = CharStats::kMaxCount - 1;
    full.typedInstead['t'] = 1;
    s.totals['e'] = full;
    s.addRun(ScoreCopy("eee aa", "eee aa"), "2026-12-20 10:00:00", 0);
    EXPECT_EQ(s.totals['e'].sent, CharStats::kMaxCount);
    EXPECT_EQ(s.totals['a'].sent, 2);
    EXPECT_EQ(s.runs.back().perCharacter['e'], (RightOfSent{3, 3}));
    std::string error;
    const auto back = CharStats::fromText(s.toText(), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_TRUE(*back == s);
}

TEST(CharStats, AFileThatMayNotBeWrittenIsReportedOnceAndScoringGoesOn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("QuillboxStats.txt");
    {
        CharStatsFile first(path);
        first.load();
        ASSERT_TRUE(first.addRun(ScoreCopy("abc", "abc"), "1", 0));
    }
    const QByteArray before = readAll(path);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));

    CharStatsFile file(path);
    EXPECT_EQ(file.load(), CharStatsFile::LoadOutcome::Read);
    EXPECT_FALSE(file.takeFailureNotice());
    EXPECT_FALSE(file.addRun(ScoreCopy("abc", "abx"), "2", 0));
    EXPECT_FALSE(file.lastError().isEmpty());
    EXPECT_TRUE(file.takeFailureNotice());
    EXPECT_FALSE(file.addRun(ScoreCopy("abc", "xbc"), "3", 0));
    EXPECT_FALSE(file.takeFailureNotice());    // said once
    // The runs are counted in memory all the same; the file is as it was.
    EXPECT_EQ(file.stats().runs.size(), 3u);
    EXPECT_EQ(readAll(path), before);

    // A folder that cannot be made: a file stands where it should be.
    ASSERT_TRUE(writeAll(dir.filePath("plain"), "x"));
    CharStatsFile nowhere(dir.filePath("plain/QuillboxStats.txt"));
    nowhere.load();
    EXPECT_FALSE(nowhere.addRun(ScoreCopy("abc", "abc"), "1", 0));
    EXPECT_TRUE(nowhere.takeFailureNotice());
    EXPECT_EQ(nowhere.stats().runs.size(), 1u);
}

TEST(CharStats, AFileThatCannotBeReadIsLeftAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("QuillboxStats.txt");
    ASSERT_TRUE(QDir().mkpath(path));   // a folder where the file should be
    ASSERT_TRUE(writeAll(path + "/inside.txt", "mine"));
    CharStatsFile file(path);
    EXPECT_EQ(file.load(), CharStatsFile::LoadOutcome::Unreadable);
    EXPECT_TRUE(file.keptAsidePath().isEmpty());
    EXPECT_FALSE(file.addRun(ScoreCopy("abc", "abc"), "1", 0));
    EXPECT_TRUE(file.takeFailureNotice());
    EXPECT_EQ(file.stats().runs.size(), 1u);   // scoring goes on in memory
    EXPECT_EQ(readAll(path + "/inside.txt"), "mine");
    EXPECT_FALSE(QFile::exists(path + ".damaged"));
}

TEST(CharStats, ClearEmptiesTheFile)
{
    QTemporaryDir dir;
    CharStatsFile file = threeRuns(dir.filePath("QuillboxStats.txt"));
    EXPECT_TRUE(file.clear());
    CharStatsFile again(file.path());
    EXPECT_EQ(again.load(), CharStatsFile::LoadOutcome::Read);
    EXPECT_TRUE(again.stats().empty());
}

} // namespace

// Any character a run can key and any the learner can type comes back from
// the file as it went in: the error sign '#' at the start of a line, '=' and
// '/' beside the file's own separators, and the DOS umlauts a file run keys
// from a text in the old DOS set.
TEST(CharStats, EveryCharacterARunCanSendSurvivesTheFile)
{
    struct Case {
        const char* sent;
        const char* typed;
    };
    const Case cases[] = {
        {"#", "e"}, {"e", "#"}, {"=", "/"}, {"/", "="}, {"[", "]"}, {"~", "e"},
        {"\x81", "\xfc"}, {"\x84", "a"}, {"\x8e\x94\x99\x9a", "\xc4\xf6\xd6\xdc"}, {"\xe1", "\xdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sent " << c.sent);
        QTemporaryDir dir;
        CharStatsFile written(dir.filePath("QuillboxStats.txt"));
        ASSERT_TRUE(written.addRun(ScoreCopy(c.sent, c.typed), "2026-12-20 10:00:00", 0));
        CharStatsFile reread(dir.filePath("QuillboxStats.txt"));
        EXPECT_EQ(reread.load(), CharStatsFile::LoadOutcome::Read);
        EXPECT_TRUE(reread.stats() == written.stats());
    }
}
