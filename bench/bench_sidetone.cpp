// Sidetone latency in send mode: from a key edge to the first sample of the
// tone in the output stream, through the real-time core with immediate writes,
// on a simulated device with 5-ms buffers (240 frames). Key edges fall at
// seeded random moments between the device's callbacks. The device's own
// output delay after the stream comes on top and is the same for every
// program; it is not counted.

#include "BenchSupport.h"

#include "platform/audio/RealtimeAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kBuffer = 240;   // 5 ms
constexpr double kBufferMs = 1000.0 * kBuffer / kOutputRateHz;
constexpr uint16_t kBase = 0x220;

void writeFm(EmulatedPc& pc, int reg, int value)
{
    pc.out(kBase, uint8_t(reg));
    pc.out(kBase + 1, uint8_t(value));
}

void measure(bool fm)
{
    FixedClock clock;
    RealtimeAudio core(RealtimeAudio::minLatencyFor(kBufferMs));
    EmulatedPc pc(clock, core, kBase);
    if (fm) {
        // The sidetone's voice: timbre 1, fastest attack and release, loudest.
        const int regs[][2] = {{0x20, 0x24}, {0x40, 0xFF}, {0x60, 0xF0}, {0x80, 0x0F}, {0xA0, 0x69},
                               {0x23, 0x24}, {0x43, 0x00}, {0x63, 0xF0}, {0x83, 0x0F}, {0xC0, 0x3A}};
        for (const auto& r : regs)
            writeFm(pc, r[0], r[1]);
    }
    pc.setImmediateWrites(true);

    std::mt19937 rng(4711);
    std::uniform_real_distribution<double> within(0.0, kBufferMs);
    std::vector<float> buf(kBuffer);
    double deviceMs = 1000.0;
    std::vector<double> latencies;
    for (int edge = 0; edge < 400; ++edge) {
        // Quiet for a while, then the key goes down somewhere between two callbacks.
        for (int i = 0; i < 40; ++i) {
            core.renderCallback(buf.data(), kBuffer, deviceMs, kBufferMs, false);
            deviceMs += kBufferMs;
        }
        const double edgeMs = deviceMs - kBufferMs + within(rng);
        clock.now = TimeMs(std::ceil(edgeMs));   // the edge's time stamp, whole milliseconds
        const double keyMs = double(clock.now);
        bool heard = false;
        // Callbacks before the edge play silence; the key goes down at keyMs.
        bool down = false;
        for (int i = 0; i < 10 && !heard; ++i) {
            if (!down && deviceMs >= keyMs) {
                if (fm) {
                    writeFm(pc, 0xB0, 0x2B);
                } else {
                    pc.out(0x43, 0xB6);
                    pc.out(0x42, 0xFF);
                    pc.out(0x42, 0x06);
                    pc.out(0x61, 0x03);
                }
                down = true;
            }
            core.renderCallback(buf.data(), kBuffer, deviceMs, kBufferMs, false);
            if (down)
                for (int f = 0; f < kBuffer; ++f)
                    if (std::fabs(buf[size_t(f)]) > 0.01f) {
                        latencies.push_back(deviceMs + double(f) / kFramesPerMs - keyMs);
                        heard = true;
                        break;
                    }
            deviceMs += kBufferMs;
        }
        if (fm)
            writeFm(pc, 0xB0, 0x0B);
        else
            pc.out(0x61, 0x00);
    }
    std::sort(latencies.begin(), latencies.end());
    double sum = 0.0;
    for (double l : latencies)
        sum += l;
    std::printf("%-8s edges %zu: key edge to first sidetone sample min %.2f ms, mean %.2f ms, p99 %.2f ms, max %.2f ms"
                " (5-ms buffers, device delay not counted)\n",
                fm ? "FM" : "speaker", latencies.size(), latencies.front(), sum / double(latencies.size()),
                latencies[latencies.size() * 99 / 100], latencies.back());
}

} // namespace

int main()
{
    measure(false);
    measure(true);
    return 0;
}
