// Time from starting the program to its first painted main window, and the
// resident memory at that moment. Starts the real program (offscreen unless
// a display is given) several times and prints the figures.
//
//   bench_startup PATH-TO-quillbox [runs, default 5]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_startup PATH-TO-quillbox [runs]\n");
        return 2;
    }
    // atoi gives 0 for text that isn't a number, and the lower bound of 1 keeps `times` from being
    // empty when the median is taken.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform is only a fallback: a display or a platform already chosen in the
    // environment stays in force.
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("QUILLBOX_STARTUP_PROBE"), QStringLiteral("1"));
    // The process id keeps the instance name distinct from that of another benchmark running at
    // the same time.
    env.insert(QStringLiteral("QUILLBOX_INSTANCE"), QStringLiteral("quillbox-bench-%1").arg(QCoreApplication::applicationPid()));

    std::vector<qint64> times;
    QString rss;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.setProcessEnvironment(env);
        QElapsedTimer clock;
        // Started before the process is launched, so the cost of creating it is counted.
        clock.start();
        p.start(QString::fromLocal8Bit(argv[1]), {});
        qint64 painted = -1;
        // The 10 s limit applies to each wait for new output, not to the run as a whole.
        while (p.waitForReadyRead(10000)) {
            // Only whole lines are taken; a partial one stays buffered until the rest arrives.
            while (p.canReadLine()) {
                QByteArray line = p.readLine().trimmed();
                // The time is taken when the line is read here, so delivery through the pipe is
                // included.
                if (line == "painted")
                    painted = clock.elapsed();
                else if (line.startsWith("rss "))
                    rss = QString::fromLatin1(line.mid(4));
            }
            if (painted >= 0 && !rss.isEmpty())
                break;
        }
        p.waitForFinished(10000);
        if (painted < 0) {
            std::fprintf(stderr, "run %d: no first paint seen\n%s\n", i, p.readAllStandardError().constData());
            return 1;
        }
        times.push_back(painted);
    }
    std::sort(times.begin(), times.end());
    // With an even number of runs this is the upper of the two middle values: for 4 runs, index 2,
    // the third smallest.
    std::printf("start to first painted window: median %lld ms, min %lld ms, max %lld ms over %d runs\n",
                (long long)times[times.size() / 2], (long long)times.front(), (long long)times.back(), runs);
    std::printf("resident memory after start-up: %s\n", rss.toLocal8Bit().constData());
    return 0;
}
