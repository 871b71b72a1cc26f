// What the other stations in the passband cost on the rendering thread: ns per
// output frame for one, two and three stations, rendered in device-sized
// blocks, and the share of one core that is at 48 kHz. Then, to hear with the
// eyes what they send, the stations of one seed and their first texts.

#include "platform/audio/QrmStations.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

double nsPerFrame(int stations, int block, double audioSeconds)
{
    double best = 1e30;
    for (int repeat = 0; repeat < 3; ++repeat) {
        QrmStations qrm(uint64_t(1000 + repeat), stations, 0.5f, 666.0);
        std::vector<float> buf(size_t(block), 0.0f);
        const long blocks = long(audioSeconds * kOutputRateHz / block);
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < blocks; ++i)
            qrm.addTo(buf.data(), block);
        const auto end = std::chrono::steady_clock::now();
        std::fprintf(stderr, "%s", buf[0] == 12345.0f ? "!" : "");   // keep the sound alive
        const double ns = std::chrono::duration<double, std::nano>(end - start).count();
        best = std::min(best, ns / double(blocks * long(block)));
    }
    return best;
}

} // namespace

int main()
{
    const double audioSeconds = 600.0;
    std::printf("Other stations (QRM), %g s of audio per measurement, best of 3 seeds\n", audioSeconds);
    std::printf("%-9s %-7s %12s %14s %14s\n", "stations", "block", "ns/frame", "x real time", "core share");
    for (int stations = 1; stations <= QrmStations::kMaxStations; ++stations) {
        for (int block : {128, 1024}) {
            const double ns = nsPerFrame(stations, block, audioSeconds);
            const double perSecond = ns * kOutputRateHz * 1e-9;   // CPU seconds per audio second
            std::printf("%-9d %-7d %12.2f %14.0f %13.3f%%\n", stations, block, ns, 1.0 / perSecond,
                        100.0 * perSecond);
        }
    }

    std::printf("\nSeed 1, three stations around 666 Hz, the first two minutes:\n");
    QrmStations qrm(1, 3, 0.5f, 666.0);
    std::vector<std::vector<std::string>> texts(3);
    std::vector<float> buf(480);
    for (int i = 0; i < 120 * 100; ++i) {
        qrm.addTo(buf.data(), int(buf.size()));
        for (int s = 0; s < 3; ++s)
            if (int(texts[size_t(s)].size()) < qrm.transmissions(s))
                texts[size_t(s)].emplace_back(qrm.text(s));
    }
    for (int s = 0; s < 3; ++s) {
        std::printf("  %-8.*s %+4d Hz  %2d WpM  %+5.1f dB against the wanted tone\n", int(qrm.callsign(s).size()), qrm.callsign(s).data(),
                    qrm.offsetHz(s), qrm.wpm(s), qrm.levelDb(s));
        for (const std::string& t : texts[size_t(s)])
            std::printf("      %s\n", t.c_str());
    }
}
