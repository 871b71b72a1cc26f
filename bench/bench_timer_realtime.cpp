// How late do ticks of the precision timer reach the GUI thread in real
// mode, and do their nominal times drift? Runs TFTimer on RealTimerService
// for a few seconds at 1 ms and at element-like intervals and prints the
// lateness of delivery (median, p99, max in microseconds) and the drift of
// the nominal times over the whole run (which must be exactly zero: nominal
// times are computed, never measured).
//
//   bench_timer_realtime [seconds per interval, default 3]

#include "engine/FTimer.h"
#include "platform/RealTimerService.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

int64_t monotonicUs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

void measure(RealTimerService& service, FTimerRegistry& registry, uint16_t intervalMs, double seconds)
{
    TFTimer timer(registry);
    timer.setEnabled(false);
    timer.setResolution(1);
    timer.setInterval(intervalMs);
    std::vector<int64_t> latenessUs;
    std::vector<TimeMs> nominal;
    const size_t wanted = size_t(seconds * 1000 / intervalMs);
    latenessUs.reserve(wanted);
    timer.setOnTimer([&] {
        TimeMs n = service.nowMs();
        nominal.push_back(n);
        latenessUs.push_back(monotonicUs() - n * 1000);
    });
    timer.setEnabled(true);
    while (nominal.size() < wanted)
        service.processMessages();
    timer.setEnabled(false);

    int64_t drift = (nominal.back() - nominal.front()) - int64_t(nominal.size() - 1) * intervalMs;
    std::vector<int64_t> sorted = latenessUs;
    std::sort(sorted.begin(), sorted.end());
    auto pct = [&](double p) { return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))]; };
    std::printf("interval %5u ms  ticks %6zu  lateness us: median %6lld  p99 %6lld  max %7lld  nominal drift %lld ms\n",
                intervalMs, nominal.size(), (long long)pct(0.5), (long long)pct(0.99), (long long)sorted.back(),
                (long long)drift);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    RealTimerService service;
    FTimerRegistry registry(service);
    for (uint16_t interval : {uint16_t(1), uint16_t(30), uint16_t(90)})
        measure(service, registry, interval, seconds);
    return 0;
}
