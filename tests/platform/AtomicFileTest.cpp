// Replacing a settings file: a save killed at any of its steps leaves the file
// whole, its temporary is cleared by a later save, and files the user may not
// write or we cannot read are left alone.

#include "platform/AtomicFile.h"
#include "platform/IniFile.h"
#include "platform/audio/WavStreamWriter.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <ctime>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace Qt::StringLiterals;

const QByteArray kOld = "[Allgemein]\r\nBpM=30\r\n; mine\r\n";
const QByteArray kNew = "[Allgemein]\r\nBpM=120\r\n; mine\r\n[Info]\r\nMitlesen=1\r\n";
const QByteArray kNext = "[Allgemein]\r\nBpM=200\r\n";

QStringList temporaries(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList({temporaryPrefixFor(u"Quillbox.INI"_s) + u'*'},
                                      QDir::Files | QDir::Hidden, QDir::Name);
}

bool backdate(const QString& path, int seconds)
{
    const time_t then = std::time(nullptr) - seconds;
    const timeval times[2] = {{then, 0}, {then, 0}};
    return ::utimes(QFile::encodeName(path).constData(), times) == 0;
}

struct KillCase {
    const char* name;
    SaveStep step;
    bool replacedBeforeTheKill;
};

class AtomicFileWriteKill : public ::testing::TestWithParam<KillCase> {};

TEST_P(AtomicFileWriteKill, TheFileIsWholeAndTheNextSaveClearsTheTemporary)
{
    const KillCase c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Quillbox.INI"_s);
    ASSERT_TRUE(writeAll(path, kOld));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        writeFileAtomically(path, kNew, nullptr, [&c](SaveStep s) {
            if (s == c.step)
                ::raise(SIGKILL);
        });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save was not killed";

    // Whole: the old contents or the new, never a part.
    EXPECT_EQ(readAll(path), c.replacedBeforeTheKill ? kNew : kOld);
    const QStringList left = temporaries(dir);
    EXPECT_EQ(left.size(), c.replacedBeforeTheKill ? 0 : 1) << left.join(u' ').toStdString();

    // Later: the stray is more than a minute old. Beside it, a temporary of
    // a save running right now in another instance, and the user's own
    // files with names like ours.
    for (const QString& stray : left)
        ASSERT_TRUE(backdate(dir.filePath(stray), 2 * kStrayTemporaryAgeSeconds));
    const QString running = dir.filePath(temporaryPrefixFor(u"Quillbox.INI"_s) + u"Ab12Cd"_s);
    ASSERT_TRUE(writeAll(running, "half"));
    const QString backup = dir.filePath(u"Quillbox.INI.backup"_s);
    const QString oddName = dir.filePath(temporaryPrefixFor(u"Quillbox.INI"_s) + u"mine.txt"_s);
    for (const QString& mine : {backup, oddName}) {
        ASSERT_TRUE(writeAll(mine, "mine"));
        ASSERT_TRUE(backdate(mine, 3600));
    }

    QString error;
    ASSERT_TRUE(writeFileAtomically(path, kNext, &error)) << error.toStdString();
    EXPECT_EQ(readAll(path), kNext);
    EXPECT_EQ(temporaries(dir), (QStringList{QFileInfo(running).fileName(), QFileInfo(oddName).fileName()}));
    EXPECT_TRUE(QFile::exists(backup));
}

INSTANTIATE_TEST_SUITE_P(EveryStep, AtomicFileWriteKill, ::testing::Values(
    KillCase{"temporaryCreated", SaveStep::TemporaryCreated, false},
    KillCase{"halfWritten", SaveStep::HalfWritten, false},
    KillCase{"written", SaveStep::Written, false},
    KillCase{"synced", SaveStep::Synced, false},
    KillCase{"renamed", SaveStep::Renamed, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AtomicFileWrite, TemporaryNamesAreUniqueAndCreatedExclusively)
{
    // Whatever lies in the folder under a temporary's name, a save makes a
    // new one beside it and touches nothing it did not create.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Quillbox.INI"_s);
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(writeFileAtomically(path, kNew, nullptr, [&](SaveStep s) {
            if (s == SaveStep::TemporaryCreated)
                seen << temporaries(dir);
        }));
    }
    ASSERT_EQ(seen.size(), 3);
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
    EXPECT_TRUE(temporaries(dir).isEmpty());
}

// What killed saves and renders of every kind left in a folder: each save
// into the folder, and each render beside it, clears the stale ones, and
// nothing else.
TEST(StaleTemporaries, EveryKindGoesBeforeTheNextSaveOrRenderInTheFolder)
{
    const char* const stale[] = {
        ".Quillbox.INI.save-Ab12Cd",       // settings
        ".QuillboxStats.txt.save-x1y2z3",  // statistics
        ".log.txt.save-QQQQQQ",            // check log or editor text
        ".out.wav.render-a1b2c3",          // render, "As WAV..."
        ".run 2.wav.render-zzzzzz",
    };
    const char* const kept[] = {
        ".out.wav.render-mine.txt",        // the user's, named like ours
        "out.wav.render-abcdef",           // no leading dot: not ours
        ".out.wav.render-abc",             // not mkstemp's six characters
        ".out.wav.part",
        ".render-abcdef",                  // no file's name before it
    };
    struct Trigger {
        const char* name;
        std::function<bool(const QTemporaryDir&)> run;
    };
    const Trigger triggers[] = {
        {"a save of another file", [](const QTemporaryDir& dir) {
             return writeFileAtomically(dir.filePath(u"other.txt"_s), "text");
         }},
        {"a render beside them", [](const QTemporaryDir& dir) {
             WavStreamWriter writer(dir.filePath(u"new.wav"_s).toStdString());
             const float samples[4] = {};
             return !writer.open() && !writer.write(samples, 4) && !writer.finish();
         }},
    };
    for (const Trigger& t : triggers) {
        SCOPED_TRACE(t.name);
        QTemporaryDir dir;
        for (const char* name : stale) {
            ASSERT_TRUE(writeAll(dir.filePath(QString::fromUtf8(name)), "stale"));
            ASSERT_TRUE(backdate(dir.filePath(QString::fromUtf8(name)), 2 * kStrayTemporaryAgeSeconds));
        }
        for (const char* name : kept) {
            ASSERT_TRUE(writeAll(dir.filePath(QString::fromUtf8(name)), "mine"));
            ASSERT_TRUE(backdate(dir.filePath(QString::fromUtf8(name)), 3600));
        }
        // A temporary of a save running now, a folder and a link of our
        // pattern: all left alone.
        const QString young = dir.filePath(u".Quillbox.INI.save-Young1"_s);
        ASSERT_TRUE(writeAll(young, "half"));
        ASSERT_TRUE(QDir(dir.path()).mkdir(u".folder.save-Dir123"_s));
        ASSERT_TRUE(QFile::link(dir.filePath(u"other.txt"_s), dir.filePath(u".link.save-Lnk123"_s)));

        ASSERT_TRUE(t.run(dir));
        for (const char* name : stale)
            EXPECT_FALSE(QFileInfo::exists(dir.filePath(QString::fromUtf8(name)))) << name;
        for (const char* name : kept)
            EXPECT_TRUE(QFileInfo::exists(dir.filePath(QString::fromUtf8(name)))) << name;
        EXPECT_TRUE(QFileInfo::exists(young));
        EXPECT_TRUE(QFileInfo(dir.filePath(u".folder.save-Dir123"_s)).isDir());
        EXPECT_TRUE(QFileInfo(dir.filePath(u".link.save-Lnk123"_s)).isSymLink());
    }
}

// ---- files that are left alone ------------------------------------------------

TEST(IniFileGuard, AFileWithoutWritePermissionIsNotReplaced)
{
    // Also as root: the rename would go round the file's permissions.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Quillbox.INI"_s);
    ASSERT_TRUE(writeAll(path, kOld));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);

    IniFile ini = IniFile::load(path);
    ini.writeInteger(u"Allgemein", u"BpM", 120);
    QString error;
    EXPECT_FALSE(ini.save(path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(path), kOld);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Quillbox.INI"_s});
}

TEST(IniFileGuard, AFileThatCannotBeReadIsToldFromAMissingOne)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Quillbox.INI"_s);
    ASSERT_TRUE(writeAll(path, kOld));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0200), 0);
    IniFile::LoadStatus status = IniFile::LoadStatus::Read;
    EXPECT_TRUE(IniFile::load(path, &status).sectionNames().isEmpty());
    EXPECT_EQ(status, IniFile::LoadStatus::Unreadable);
    ::chmod(QFile::encodeName(path).constData(), 0600);
}

} // namespace
