// The real-time path: how late chip writes are applied relative to their due
// frame when the GUI thread is loaded, and how many buffers underrun.
//
// No sound card is needed: a device thread wakes every 128 frames at
// absolute deadlines on the monotonic clock, as an audio callback does, and
// calls the real-time sink's core. A GUI thread keys dots and dashes at
// 130 BpM through the emulated PC, stamping every write with the tick's
// nominal time; a seeded share of its ticks is kept busy for 2..17 ms, the
// late-tick profile measured on this stack. The run is repeated for several
// fixed latencies.

#include "platform/audio/EmulatedPc.h"
#include "platform/audio/RealtimeAudio.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int kBuffer = 128;
constexpr double kDeviceDelayMs = 2.0 * 1000.0 * kBuffer / kOutputRateHz;   // two buffers queued

double monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

void sleepUntilMs(double ms)
{
    timespec ts{};
    ts.tv_sec = time_t(ms / 1000.0);
    ts.tv_nsec = long((ms - double(ts.tv_sec) * 1000.0) * 1e6);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
    }
}

void busyFor(double ms)
{
    double end = monotonicMs() + ms;
    while (monotonicMs() < end) {
    }
}

// The GUI thread's clock: the nominal time of the tick being handled.
class NominalClock final : public Clock {
public:
    TimeMs nowMs() const override { return now; }
    double timeOfDay() const override { return 0.5; }
    TimeMs now = 0;
};

void run(double latencyMs, double seconds, uint32_t seed)
{
    RealtimeAudio core(latencyMs);
    NominalClock clock;
    EmulatedPc pc(clock, core);
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> wakeLate{0};

    std::thread device([&] {
        std::vector<float> buf(kBuffer);
        const double periodMs = 1000.0 * kBuffer / kOutputRateHz;
        double next = monotonicMs();
        while (!stop.load()) {
            next += periodMs;
            sleepUntilMs(next);
            double now = monotonicMs();
            // A wake-up later than the queued audio lasts would have run the
            // device dry.
            bool underflow = now - next > kDeviceDelayMs;
            if (underflow)
                wakeLate.fetch_add(1);
            core.renderCallback(buf.data(), kBuffer, now, kDeviceDelayMs - (now - next), underflow);
        }
    });

    std::mt19937 random(seed);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    std::uniform_real_distribution<double> heavy(2.0, 17.0);
    const TimeMs unitMs = 6000 / 130;
    const TimeMs start = TimeMs(monotonicMs()) + 100;
    const TimeMs end = start + TimeMs(seconds * 1000.0);
    TimeMs tick = start;
    bool on = false;
    int element = 0;
    while (tick < end) {
        sleepUntilMs(double(tick));
        clock.now = tick;   // the tick's nominal time, however late it runs
        if (share(random) < 0.1)
            busyFor(heavy(random));
        if (!on) {
            pc.out(0x43, 0xB6);
            pc.out(0x42, 0xFF);
            pc.out(0x42, 0x06);
            pc.out(0x61, uint8_t((pc.in(0x61) & 0xFC) | 3));
        } else {
            pc.out(0x61, uint8_t(pc.in(0x61) & 0xFC));
        }
        on = !on;
        ++element;
        tick += on ? ((element / 2) % 3 == 0 ? 3 * unitMs : unitMs) : unitMs;
    }
    sleepUntilMs(double(end) + latencyMs + 50);
    stop.store(true);
    device.join();

    const WriteTimingStats& t = core.timing();
    std::printf("latency %4.1f ms: %llu writes, %llu late (max %.2f ms), underruns %llu, map resets %llu\n",
                latencyMs, (unsigned long long)t.applied(), (unsigned long long)t.late(),
                t.maxLate().ms(), (unsigned long long)core.underruns(),
                (unsigned long long)core.mapResets());
    std::printf("   lateness:");
    int64_t lower = -1;
    for (size_t c = 0; c < WriteTimingStats::kClasses; ++c) {
        uint64_t n = t.countInClass(c);
        if (c < WriteTimingStats::kUpperFrames.size()) {
            int64_t upper = WriteTimingStats::kUpperFrames[c];
            if (upper == 0)
                std::printf(" on time %llu", (unsigned long long)n);
            else
                std::printf(" | %.1f-%.1f ms %llu", double(lower + 1) / kFramesPerMs,
                            double(upper) / kFramesPerMs, (unsigned long long)n);
            lower = upper;
        } else {
            std::printf(" | >%.0f ms %llu", double(lower) / kFramesPerMs, (unsigned long long)n);
        }
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    std::printf("device: %d-frame buffers, %.1f ms queued; GUI thread: 10%% of ticks busy 2..17 ms\n",
                kBuffer, kDeviceDelayMs);
    for (double latency : {8.0, 12.0, 16.0, 20.0, 25.0})
        run(latency, seconds, 20240611u);
    return 0;
}
