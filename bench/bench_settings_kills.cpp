// Saves of the settings file killed at random moments: how many temporaries
// the kills leave, whether the file is ever anything but one whole version,
// and how many temporaries remain after the next save once they are old.
// Figures for the record; the deterministic checks are in the tests.

#include "platform/AtomicFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <random>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    const int kills = argc > 1 ? std::atoi(argv[1]) : 1000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quillbox.INI"));
    // Two versions of a full-sized file (about 2 KB, as the program writes).
    QByteArray a, b;
    for (int i = 0; i < 120; ++i) {
        a += QByteArray("Key") + QByteArray::number(i) + "=aaaaaaaa\r\n";
        b += QByteArray("Key") + QByteArray::number(i) + "=bbbbbbbb\r\n";
    }
    if (!writeFileAtomically(path, a, nullptr))
        return 1;

    std::mt19937 random(20261220);
    std::uniform_int_distribution<int> delayUs(0, 3000);
    int torn = 0;
    for (int k = 0; k < kills; ++k) {
        const pid_t child = ::fork();
        if (child == 0) {
            for (int i = 0;; ++i)
                writeFileAtomically(path, i % 2 ? a : b, nullptr);
        }
        ::usleep(useconds_t(delayUs(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray now = f.readAll();
        if (now != a && now != b)
            ++torn;
    }

    const QStringList filter{temporaryPrefixFor(QStringLiteral("Quillbox.INI")) + QLatin1Char('*')};
    const QStringList strays = QDir(dir.path()).entryList(filter, QDir::Files | QDir::Hidden);
    // A minute and more later, the next save.
    const time_t then = std::time(nullptr) - 2 * kStrayTemporaryAgeSeconds;
    const timeval times[2] = {{then, 0}, {then, 0}};
    for (const QString& s : strays)
        ::utimes(QFile::encodeName(dir.filePath(s)).constData(), times);
    writeFileAtomically(path, a, nullptr);
    const int left = int(QDir(dir.path()).entryList(filter, QDir::Files | QDir::Hidden).size());

    std::printf("random kills during saves: %d\n", kills);
    std::printf("settings file not one whole version afterwards: %d times\n", torn);
    std::printf("temporaries left by the kills: %lld\n", static_cast<long long>(strays.size()));
    std::printf("temporaries left after the next save (strays over a minute old): %d\n", left);
    return torn == 0 && left == 0 ? 0 : 1;
}
