// CPU of the real program through a whole practice run: idle before it,
// while a 60-second run keys (groups at 100 BpM, read-along on), and idle
// after it. Starts the program (offscreen unless a display is given; with
// no sound device it keys to the null output) with its practice probe and
// prints the process CPU per phase in percent of one core.
//
//   bench_practice_run PATH-TO-quillbox [run seconds, default 60]

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_practice_run PATH-TO-quillbox [seconds]\n");
        return 2;
    }
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("QUILLBOX_PRACTICE_PROBE"), QString::number(seconds));
    env.insert(QStringLiteral("QUILLBOX_INSTANCE"),
               QStringLiteral("quillbox-bench-run-%1").arg(QCoreApplication::applicationPid()));

    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QString::fromLocal8Bit(argv[1]), {});
    std::map<std::string, std::pair<double, double>> marks;   // name: cpu ns, wall ns
    while (p.state() != QProcess::NotRunning || p.canReadLine()) {
        if (!p.canReadLine() && !p.waitForReadyRead(seconds * 1000 + 60000))
            break;
        while (p.canReadLine()) {
            const QList<QByteArray> f = p.readLine().trimmed().split(' ');
            if (f.size() == 4 && f[0] == "mark")
                marks[f[1].toStdString()] = {f[2].toDouble(), f[3].toDouble()};
        }
        if (marks.count("idle-after"))
            break;
    }
    p.waitForFinished(10000);
    std::fprintf(stderr, "%s", p.readAllStandardError().constData());
    for (const char* m : {"idle-before", "run-start", "run-end", "idle-after"}) {
        if (!marks.count(m)) {
            std::fprintf(stderr, "no mark %s from the program\n", m);
            return 1;
        }
    }
    auto phase = [&](const char* from, const char* to, const char* what) {
        const double cpu = marks[to].first - marks[from].first;
        const double wall = marks[to].second - marks[from].second;
        std::printf("%-26s %6.1f s wall  %7.1f ms CPU  %6.3f %% of one core\n", what, wall / 1e9, cpu / 1e6,
                    100.0 * cpu / wall);
    };
    phase("idle-before", "run-start", "idle before the run");
    phase("run-start", "run-end", "practice run (keying)");
    phase("run-end", "idle-after", "idle after the run");
    return 0;
}
