// Settings files that must not be written: one that is there but cannot be
// read, and one the user may not write. Either stays byte for byte as it was
// after an exit with saving, and the window says why.
//
// Permissions mean nothing to root, so the rows that depend on them skip as
// root; the test run repeats this suite as an ordinary user
// (tests/support/as_other_user.sh).

#include "app/Settings.h"
#include "app/TfrmCW.h"
#include "app/TfrmCWSettings.h"
#include "app/TfrmDlg.h"
#include "controls/TSpinSliderEdit.h"
#include "platform/IniFile.h"
#include "platform/VirtualTimerService.h"
#include "support/Files.h"
#include "support/RecordingBus.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace Qt::StringLiterals;

// The user's file: speed, tone, their notes and a section of their own.
const QByteArray kUsersFile = "; my settings\r\n"
                              "[Allgemein]\r\nBpM=150\r\nTon=800\r\n"
                              "[Einstellungen]\r\nSaveOnExit=1\r\nSprache=10000\r\n"
                              "[Mine]\r\nnote=keep me\r\n";

enum class Guard {
    WriteOnly,      // mode 0200: there, but not readable
    Oversized,      // a read error: larger than any settings file
    ReadOnly,       // mode 0444
    Fifo,           // a FIFO in the file's place, that nobody writes to
};

struct GuardCase {
    const char* name;
    Guard guard;
    bool needsOrdinaryUser;
};

class SettingsGuardTest : public ::testing::TestWithParam<GuardCase> {
protected:
    void SetUp() override
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        if (GetParam().needsOrdinaryUser && ::geteuid() == 0)
            GTEST_SKIP() << "root reads and writes any file";
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(u"Quillbox.INI"_s);
        original = kUsersFile;
        ASSERT_TRUE(writeAll(path, original));
        switch (GetParam().guard) {
        case Guard::WriteOnly:
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0200), 0);
            break;
        case Guard::Oversized:
            ASSERT_TRUE(QFile::resize(path, IniFile::kMaxFileBytes + 1));
            original = readAll(path);
            break;
        case Guard::ReadOnly:
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
            break;
        case Guard::Fifo:
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            break;
        }
        window = std::make_unique<TfrmCW>(timers, bus);
        window->environmentEntries = {"HOME=/nowhere"};
    }
    void TearDown() override
    {
        window.reset();
        if (!path.isEmpty())
            ::chmod(QFile::encodeName(path).constData(), 0644);
    }

    /// The file's bytes, whatever its mode.
    QByteArray bytesNow()
    {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        ::chmod(QFile::encodeName(path).constData(), 0600);
        const QByteArray bytes = readAll(path);
        ::chmod(QFile::encodeName(path).constData(), st.st_mode & 07777);
        return bytes;
    }

    /// Confirms the exit with saving on and collects the text of every
    /// modal message box that shows meanwhile (each is answered with OK).
    QStringList exitWithSaving()
    {
        window->ckbSaveOnExit->setChecked(true);
        QStringList shown;
        QTimer::singleShot(0, [this] { window->frmDlg()->btnOK->click(); });
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown << box->text();
                box->accept();
            }
        });
        probe.start(1);
        EXPECT_TRUE(window->close());
        return shown;
    }

    QTemporaryDir dir;
    QString path;
    QByteArray original;
    VirtualTimerService timers{0};
    RecordingBus bus{&timers};
    std::unique_ptr<TfrmCW> window;
};

TEST_P(SettingsGuardTest, TheFileStaysAsItWasAndTheWindowSaysWhy)
{
    {
        std::optional<FifoWatchdog> watchdog;
        if (GetParam().guard == Guard::Fifo)
            watchdog.emplace(path, FifoWatchdog::Program::Reads);
        window->FormCreate(path);
        if (watchdog) {
            EXPECT_FALSE(watchdog->stuck()) << "the start waited for a program to write to the FIFO";
        }
    }
    window->show();
    auto* notice = window->findChild<QMessageBox*>(u"settingsUnreadable"_s);

    if (GetParam().guard == Guard::ReadOnly) {
        // Read as usual, so no notice at start-up ...
        EXPECT_EQ(notice, nullptr);
        EXPECT_EQ(window->spnBpm->Value(), 150);
        window->spnBpm->setValue(200);
        // ... but the save fails, and says so.
        EXPECT_EQ(exitWithSaving(), QStringList{u"Unable to save settings."_s});
    } else {
        // One line at start-up: the settings could not be read, and will not
        // be saved (the defaults are in the window, in English).
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(notice->text(), u"Could not read the settings (%1); they will not be saved."_s.arg(path));
        EXPECT_FALSE(notice->text().contains(u'\n'));
        EXPECT_EQ(window->spnBpm->Value(), 30);
        notice->accept();
        // The exit saves nothing and has nothing more to say.
        EXPECT_EQ(exitWithSaving(), QStringList{});
    }
    if (GetParam().guard == Guard::Fifo) {
        struct stat st {};
        EXPECT_TRUE(::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode))
            << "the FIFO was replaced";
    } else {
        EXPECT_TRUE(bytesNow() == original) << "the file was changed";
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{u"Quillbox.INI"_s});
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsGuardTest, ::testing::Values(
    GuardCase{"mode0200", Guard::WriteOnly, true},
    GuardCase{"oversized", Guard::Oversized, false},
    GuardCase{"mode0444", Guard::ReadOnly, false},
    GuardCase{"fifo", Guard::Fifo, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsGuard, AFileThatBecameUnreadableSinceTheStartIsNotWrittenOver)
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Quillbox.INI"_s);
    ASSERT_TRUE(writeAll(path, kUsersFile));
    VirtualTimerService timers{0};
    RecordingBus bus{&timers};
    TfrmCW window(timers, bus);
    window.environmentEntries = {"HOME=/nowhere"};
    window.FormCreate(path);
    EXPECT_EQ(window.findChild<QMessageBox*>(u"settingsUnreadable"_s), nullptr);

    // Meanwhile the file has grown beyond anything the program reads.
    ASSERT_TRUE(QFile::resize(path, IniFile::kMaxFileBytes + 1));
    const QByteArray meanwhile = readAll(path);
    TfrmCWSettings settings(window);
    QString error;
    EXPECT_FALSE(saveSettings(path, settings, rememberBeforeFarewell(settings), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(readAll(path) == meanwhile);
}

TEST(SettingsGuard, TheMessagesInBothLanguages)
{
    TextCatalogue texts;
    texts.languageOffset = TextCatalogue::kEnglish;
    EXPECT_EQ(settingsUnreadableMessage(texts, u"/home/u/.config/quillbox/Quillbox.INI"_s),
              u"Could not read the settings (/home/u/.config/quillbox/Quillbox.INI); they will not be saved."_s);
    texts.languageOffset = TextCatalogue::kGerman;
    EXPECT_EQ(settingsUnreadableMessage(texts, u"/q/Quillbox.INI"_s),
              u"Die Einstellungen konnten nicht gelesen werden (/q/Quillbox.INI); sie werden nicht gespeichert."_s);
    EXPECT_EQ(settingsSaveFailedMessage(texts), u"Einstellungen konnten nicht gespeichert werden."_s);
    texts.languageOffset = TextCatalogue::kEnglish;
    EXPECT_EQ(settingsSaveFailedMessage(texts), u"Unable to save settings."_s);
}

} // namespace
