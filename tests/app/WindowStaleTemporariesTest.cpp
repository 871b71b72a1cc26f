// The window's start clears what killed saves left beside the settings file
// and the statistics, whether or not those files are ever saved again.

#include "WindowTestSupport.h"

#include "platform/AtomicFile.h"
#include "support/Files.h"

#include <QDir>
#include <QTemporaryDir>

#include <ctime>
#include <sys/time.h>

TEST_F(WindowTest, StartUpClearsStaleTemporariesBesideTheSettings)
{
    QTemporaryDir dir;
    const QString stale[] = {dir.filePath(".Quillbox.INI.save-Ab12Cd"), dir.filePath(".QuillboxStats.txt.save-x1y2z3"),
                             dir.filePath(".last run.wav.render-a1b2c3")};
    const time_t then = std::time(nullptr) - 2 * kStrayTemporaryAgeSeconds;
    const timeval times[2] = {{then, 0}, {then, 0}};
    for (const QString& path : stale) {
        ASSERT_TRUE(writeAll(path, "left by a killed save"));
        ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
    }
    const QString young = dir.filePath(".Quillbox.INI.save-Now123");   // a save running in another instance
    ASSERT_TRUE(writeAll(young, "half"));

    window->FormCreate(dir.filePath("Quillbox.INI"));
    for (const QString& path : stale)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(young));
}
