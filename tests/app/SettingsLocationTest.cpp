/*
 * Checks which path settingsPathFor picks, given a program folder, a configuration folder and a
 * home folder. The path tests build a throwaway folder tree, and a file beside the program tips
 * the choice. The last test compares the running process's own folder with what /proc reports.
 */
#include "app/SettingsLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace Qt::StringLiterals;

// root has to stay the first member: the other initialisers call root.filePath, and members are
// initialised in order of declaration.
struct Folders {
    QTemporaryDir root;
    QString program = root.filePath(u"opt/quillbox/"_s);
    QString home = root.filePath(u"home/ham"_s);
    QString xdg = root.filePath(u"xdg"_s);

    Folders()
    {
        QDir().mkpath(program);
        QDir().mkpath(home);
    }
    void putFileNextToProgram()
    {
        QFile file(program + u"Quillbox.INI"_s);
        file.open(QIODevice::WriteOnly);
    }
};

TEST(SettingsLocation, NextToTheProgramOnlyWhenAFileIsAlreadyThere)
{
    Folders f;
    EXPECT_EQ(settingsPathFor(f.program, f.xdg, f.home), f.xdg + u"/quillbox/Quillbox.INI"_s);
    f.putFileNextToProgram();
    EXPECT_EQ(settingsPathFor(f.program, f.xdg, f.home), f.program + u"Quillbox.INI"_s);
    // the folder given without its trailing separator
    EXPECT_EQ(settingsPathFor(f.root.filePath(u"opt/quillbox"_s), f.xdg, f.home), f.program + u"Quillbox.INI"_s);
}

TEST(SettingsLocation, TheConfigurationFolderFallsBackToHome)
{
    Folders f;
    EXPECT_EQ(settingsPathFor(f.program, QString(), f.home), f.home + u"/.config/quillbox/Quillbox.INI"_s);
    // A relative configuration folder counts as none at all, just like the empty string above.
    EXPECT_EQ(settingsPathFor(f.program, u"relative/conf"_s, f.home), f.home + u"/.config/quillbox/Quillbox.INI"_s);
    EXPECT_EQ(settingsPathFor(f.program, f.xdg + u"/"_s, f.home), f.xdg + u"/quillbox/Quillbox.INI"_s);
}

TEST(SettingsLocation, AReadOnlyProgramFolderSendsTheSettingsToTheUser)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write into any folder";
    Folders f;
    f.putFileNextToProgram();
    // Read and search permission still let the file be found, so the missing write permission
    // alone decides.
    QFile::setPermissions(f.program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(settingsPathFor(f.program, f.xdg, f.home), f.xdg + u"/quillbox/Quillbox.INI"_s);
    // Without write permission restored, the temporary folder could not delete the file inside it.
    QFile::setPermissions(f.program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(SettingsLocation, ProgramDirIsTheFolderOfTheExecutable)
{
    const QString dir = ProgramDir();
    EXPECT_TRUE(dir.endsWith(u'/'));
    EXPECT_TRUE(QFileInfo(dir).isDir());
    EXPECT_EQ(QFileInfo(QFileInfo(u"/proc/self/exe"_s).canonicalFilePath()).absolutePath() + u'/', dir);
}

} // namespace
