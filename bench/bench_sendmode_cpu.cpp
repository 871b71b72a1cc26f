// The CPU the program takes in send mode: starts the real program on the
// display given (run it under xvfb-run), lets it key "paris" at 100 BpM
// through its key-input hub for half the time and leave the key up for the
// other half, and prints the process's CPU time of each half as a share of
// one core, then that of playing the keyed run back. Without a sound device
// the program runs silently.
//
//   xvfb-run -a -s '-screen 0 1280x1024x24' bench_sendmode_cpu PATH-TO-quillbox [seconds, default 20] [runs, default 3]

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_sendmode_cpu PATH-TO-quillbox [seconds] [runs]\n");
        return 2;
    }
    const int seconds = argc > 2 ? std::max(4, std::atoi(argv[2])) : 20;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("DISPLAY"))) {
        std::fprintf(stderr, "bench_sendmode_cpu: no DISPLAY; run it under xvfb-run\n");
        return 2;
    }
    QTemporaryDir config;
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("QUILLBOX_SEND_MODE_PROBE"), QStringLiteral("cpu:%1").arg(seconds));
    env.insert(QStringLiteral("QUILLBOX_INSTANCE"),
               QStringLiteral("quillbox-bench-cpu-%1").arg(QCoreApplication::applicationPid()));

    std::vector<double> keying, pause, playback;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QString::fromLocal8Bit(argv[1]), {});
        if (!p.waitForFinished((seconds + 30) * 1000)) {
            std::fprintf(stderr, "run %d: the program did not end\n", i);
            p.kill();
            return 1;
        }
        double cpu = 0, wall = 0;
        bool seen[2] = {false, false};
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.simplified().split(' ');
            if (f.size() == 5 && f[1] == "cpu-ms" && f[3] == "wall-ms") {
                cpu = f[2].toDouble();
                wall = f[4].toDouble();
                const double share = 100.0 * cpu / wall;
                if (f[0] == "keying") {
                    keying.push_back(share);
                    seen[0] = true;
                } else if (f[0] == "pause") {
                    pause.push_back(share);
                    seen[1] = true;
                } else if (f[0] == "playback") {
                    playback.push_back(share);
                }
            }
        }
        if (!seen[0] || !seen[1]) {
            std::fprintf(stderr, "run %d: no figures\n%s\n", i, p.readAllStandardError().constData());
            return 1;
        }
    }
    auto report = [](const char* what, std::vector<double> v) {
        std::sort(v.begin(), v.end());
        std::printf("%-40s median %.2f %% of one core (min %.2f, max %.2f, %zu runs)\n", what, v[v.size() / 2],
                    v.front(), v.back(), v.size());
    };
    report("send mode, keying paris at 100 BpM:", keying);
    report("send mode, key up (long pause):", pause);
    if (!playback.empty())
        report("playback of the keyed run:", playback);
    return 0;
}
