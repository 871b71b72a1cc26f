/*
 * Tries the program's folder first and falls back to the user's configuration folder, with the
 * choice made in settingsPathFor from its arguments and the file system, while SettingsPath
 * gathers the environment for it.
 */
#include "app/SettingsLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

QString withSlash(QString dir)
{
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

bool writableFolder(const QString& dir)
{
    // Creating an entry needs write and search permission on the folder itself.
    return ::access(QFile::encodeName(dir).constData(), W_OK | X_OK) == 0;
}

} // namespace

QString ProgramDir()
{
    QString dir;
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    // Without an application object the path comes from /proc, and section drops the executable's
    // name.
    if (dir.isEmpty())
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
    return withSlash(dir);
}

QString settingsPathFor(const QString& programDir, const QString& xdgConfigHome, const QString& home)
{
    const QString portable = withSlash(programDir) + QLatin1String(kSettingsFileName);
    if (QFileInfo(portable).isFile() && writableFolder(programDir))
        return portable;

    QString config = xdgConfigHome;
    // "cfg" with home "/home/u" gives "/home/u/.config".
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = withSlash(home) + QStringLiteral(".config");
    return withSlash(config) + QStringLiteral("quillbox/") + QLatin1String(kSettingsFileName);
}

QString SettingsPath()
{
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty())
        home = QDir::homePath();
    return settingsPathFor(ProgramDir(), qEnvironmentVariable("XDG_CONFIG_HOME"), home);
}
