// Soft edges of the speaker sound, off and at each ramp length, with the FM
// chip's own envelope beside them:
//   - splatter: the energy farther than 250 Hz (and 100 Hz) from every
//     harmonic of the tone, relative to the energy near them, for PARIS
//     keyed at 130 BpM (46 ms dots) at 666 Hz;
//   - rise and fall, 10 % to 90 % of the level;
//   - where the middle of each ramp lies against the hard edge, over marks
//     and gaps from 7 ms to 1.2 s.
// The FM sound is not ramped by the renderer: its attack and release already
// shape its edges, and the table shows what they give.

#include "platform/AudioAnalysis.h"

#include "platform/audio/EmulatedPc.h"
#include "platform/audio/OfflineSoundSink.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using namespace audiotest;

constexpr uint16_t kBase = EmulatedPc::kDefaultCardBase;
constexpr uint16_t kDivisor = 1791;   // 666 Hz
const double kSpeakerHz = double(SpeakerVoice::kPitClockHz) / kDivisor;
constexpr double kFmHz = 873.0 * 49716.0 * 4.0 / double(1 << 18);   // 662.26 Hz
constexpr TimeMs kDotMs = 46;

std::vector<float> speakerParis(int rampMs)
{
    ManualClock clock;
    OfflineSoundSink sink;
    EmulatedPc pc(clock, sink, kBase);
    pc.selectSoftEdges(uint8_t(rampMs));
    const TimeMs end = keyPattern(pc, clock, kParisThrice, kDivisor, kDotMs, 50);
    return sink.renderUntil(end + 100);
}

// The FM voice with attack and release `envelope` (0 fastest), keyed with
// the marks of PARIS.
std::vector<float> fmParis(int envelope)
{
    ManualClock clock;
    OfflineSoundSink sink;
    EmulatedPc pc(clock, sink, kBase);
    FmVoiceSetup v;
    v.attackDecay = uint8_t((15 - envelope) << 4);
    v.sustainRelease = uint8_t(15 - envelope);
    loadFmVoice(pc, kBase, v);
    TimeMs t = 50;
    for (const char* e = kParisThrice; *e; ++e) {
        if (*e == ' ' || *e == '/') {
            t += *e == ' ' ? 2 * kDotMs : 4 * kDotMs;
            continue;
        }
        clock.now = t;
        fmKeyOn(pc, kBase);
        t += *e == '.' ? kDotMs : 3 * kDotMs;
        clock.now = t;
        fmKeyOff(pc, kBase);
        t += kDotMs;
    }
    return sink.renderUntil(t + 300);
}

// 10 % to 90 % of the steady level of the mark from `onMs` to `offMs`, in
// ms, from the peak over the last period of the tone (the envelope as a
// meter shows it; it lags the level by up to a period, on both edges alike).
std::pair<double, double> riseFallMs(const std::vector<float>& x, TimeMs onMs, TimeMs offMs, double hz)
{
    const size_t period = size_t(kOutputRateHz / hz) + 1;
    auto env = [&](size_t i) {
        float peak = 0.0f;
        for (size_t k = i >= period ? i - period : 0; k <= i; ++k)
            peak = std::max(peak, std::fabs(x[k]));
        return double(peak);
    };
    const size_t on = size_t(onMs * kFramesPerMs), off = size_t(offMs * kFramesPerMs);
    const double steady = env(off - period);
    size_t k = on - 10 * kFramesPerMs;
    while (env(k) < 0.1 * steady)
        ++k;
    size_t k90 = k;
    while (env(k90) < 0.9 * steady)
        ++k90;
    size_t f = off - 10 * kFramesPerMs;
    while (env(f) > 0.9 * steady)
        ++f;
    size_t f10 = f;
    while (env(f10) > 0.1 * steady)
        ++f10;
    return {double(k90 - k) / kFramesPerMs, double(f10 - f) / kFramesPerMs};
}

// The largest distance, in frames, of a ramp's middle from its hard edge, by
// the ramp's symmetry: levels a quarter ramp before and after its middle sum
// to the full level. On a 30 Hz tone, whose wave keeps its sign there.
double worstMiddleFrames(int rampMs)
{
    constexpr TimeMs schedule[][2] = {{50, 96}, {142, 280}, {326, 372}, {464, 474},
                                      {484, 784}, {884, 2084}, {2091, 2101}};
    ManualClock clock;
    OfflineSoundSink sink;
    EmulatedPc pc(clock, sink, kBase);
    pc.selectSoftEdges(uint8_t(rampMs));
    for (const auto& m : schedule) {
        clock.now = m[0];
        speakerOn(pc, 39772);
        clock.now = m[1];
        speakerOff(pc);
    }
    const std::vector<float> x = sink.renderUntil(2200);
    const double ramp = double(rampMs * kFramesPerMs);
    const int64_t d = int64_t(ramp / 4);
    const double slope = M_PI / (2.0 * ramp) * std::sin(M_PI * (0.5 + double(d) / ramp));
    double worst = 0.0;
    for (const auto& m : schedule)
        for (TimeMs edge : {m[0], m[1]}) {
            const int64_t f = edge * kFramesPerMs;
            const double sum = (std::fabs(x[size_t(f + d)]) + std::fabs(x[size_t(f - d)])) / SpeakerVoice::kLevel;
            worst = std::max(worst, std::fabs((sum - 1.0) / (2.0 * slope)));
        }
    return worst;
}

} // namespace

int main()
{
    std::printf("Soft edges: PARIS at 130 BpM (46 ms dots), speaker 666 Hz, FM 662 Hz timbre 1 volume 15\n\n");
    std::printf("%-28s %12s %12s %9s %9s %14s\n", "sound", "splat>250Hz", "splat>100Hz", "rise ms", "fall ms",
                "middle, frames");
    // The first dash of PARIS: from 96 ms to 234 ms.
    const TimeMs dashOn = 50 + 2 * kDotMs, dashOff = dashOn + 3 * kDotMs;
    for (int ramp : {0, 2, 3, 5, 8}) {
        const std::vector<float> x = speakerParis(ramp);
        const auto [rise, fall] = riseFallMs(x, dashOn, dashOff, kSpeakerHz);
        char name[40];
        if (ramp == 0)
            std::snprintf(name, sizeof name, "speaker, hard edges");
        else
            std::snprintf(name, sizeof name, "speaker, soft edges %d ms", ramp);
        char middle[24] = "(the edge)";
        if (ramp > 0)
            std::snprintf(middle, sizeof middle, "%.2f", worstMiddleFrames(ramp));
        std::printf("%-28s %12.1f %12.1f %9.2f %9.2f %14s\n", name, splatterDb(x, kSpeakerHz),
                    splatterDb(x, kSpeakerHz, 100.0), rise, fall, middle);
    }
    for (int envelope : {0, 2, 4, 6}) {
        const std::vector<float> x = fmParis(envelope);
        const auto [rise, fall] = riseFallMs(x, dashOn, dashOff, kFmHz);
        char name[40];
        std::snprintf(name, sizeof name, "FM, attack/release %d", envelope);
        std::printf("%-28s %12.1f %12.1f %9.2f %9.2f %14s\n", name, splatterDb(x, kFmHz),
                    splatterDb(x, kFmHz, 100.0), rise, fall, "-");
    }
    std::printf("\nRise and fall from the peak over a period (a meter's envelope); a raised\n"
                "cosine goes from 10 %% to 90 %% in 0.59 of its length. Middle: the largest\n"
                "distance of a ramp's half-way point from the hard edge, over 14 edges.\n");
    return 0;
}
