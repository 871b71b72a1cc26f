// The two emulators of the FM chip side by side, on the same register writes
// (the voice of the tone output at 666 Hz, attack and release 4 as the
// settings default them, volume 15):
//   - what one chip sample costs, and one output frame with the resampler;
//   - pitch, level, rise and fall of a keyed tone, as rendered at 48 kHz;
//   - the harmonics of timbres 1..4 and the largest spur off the harmonics;
//   - the offline render of a keyed text on the speaker and on each core.
// bench/fm_render_speed.sh times quillbox-cli and ebook2cw on the same text.

#include "BenchSupport.h"
#include "platform/AudioAnalysis.h"

#include "platform/audio/AudioRenderer.h"
#include "platform/audio/FmChip.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <ctime>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr uint16_t kBase = EmulatedPc::kDefaultCardBase;
// The value comes from the registers used below: f-number 0x369 = 873, block 2 (which turns the
// divisor 2^20 into 2^18) and the operators' frequency multiplier 4. It has to change together
// with registers 0x20, 0x23, 0xA0 and 0xB0, since the harmonic and spur searches are centred on
// it.
constexpr double kToneHz = 873.0 * 49716.0 * 4.0 / double(1 << 18);   // 662.26 Hz
// Values for register 0x40, the one register in which the four timbres differ here.
constexpr uint8_t kTimbre[4] = {0xFF, 0xA3, 0x95, 0x8A};
// The chip counts rates the other way round from the settings, a higher rate being faster: setting
// 4 becomes rate 11, so this byte is 0xB0 with decay 0.
constexpr uint8_t kAttackDecay = (15 - 4) << 4;
constexpr uint8_t kSustainRelease = 15 - 4;

// CPU time of the whole process, so waiting for other programs is not counted.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The registers of channel 0 as InitSynth and ToneOn write them.
std::vector<std::pair<int, int>> voiceRegisters(uint8_t modulator)
{
    // Register 0xB0 is left out on purpose: it holds the key-on bit, and the callers write it
    // last, when the voice is complete.
    return {{0x20, 0x24}, {0x40, modulator},      {0x60, kAttackDecay}, {0x80, kSustainRelease},
            {0xA0, 0x69}, {0x23, 0x24},           {0x43, 0x00},         {0x63, kAttackDecay},
            {0x83, kSustainRelease}, {0xC0, 0x3A}, {0xE0, 0x00},        {0xE3, 0x00}};
}

// Drives the bare chip, without port emulation or resampler, and divides the CPU time by the
// samples made.
double nsPerChipSample(FmCore core)
{
    std::unique_ptr<FmChip> chip = makeFmChip(core);
    for (auto [reg, value] : voiceRegisters(kTimbre[0]))
        chip->write(uint16_t(reg), uint8_t(value));
    // 0x2B is key-on (0x20), block 2 and the top f-number bits 3; with 0x69 in 0xA0 that makes
    // 0x369.
    chip->write(0xB0, 0x2B);
    std::vector<int16_t> out(64);
    // About twenty seconds of chip time, rounded to whole chunks of 64; the division below uses
    // the rounded count.
    const int chunks = 20 * FmVoice::kChipRateHz / 64;
    const double t0 = cpuSeconds();
    for (int i = 0; i < chunks; ++i)
        chip->generate(out.data(), 64);
    return (cpuSeconds() - t0) * 1e9 / (double(chunks) * 64.0);
}

// A keyed tone through the renderer: key-on at `onMs`, key-off at `offMs`.
std::vector<float> renderTone(FmCore core, uint8_t modulator, TimeMs onMs, TimeMs offMs, TimeMs untilMs,
                              double* nsPerFrame = nullptr)
{
    // The clock stands at 0 while the voice is written, so the registers are in place before a
    // key-on at any later time.
    FixedClock clock;
    OfflineSoundSink sink;
    EmulatedPc pc(clock, sink, kBase);
    pc.selectFmCore(core);
    // The card takes a register in two steps: its number at the base port, then the value at the
    // port above.
    auto write = [&](int reg, int value) {
        pc.out(kBase, uint8_t(reg));
        pc.out(kBase + 1, uint8_t(value));
    };
    for (auto [reg, value] : voiceRegisters(modulator))
        write(reg, value);
    clock.now = onMs;
    write(0xB0, 0x2B);
    clock.now = offMs;
    // The same byte as the key-on without bit 0x20, so block and f-number hold and the release
    // keeps its pitch.
    write(0xB0, 0x0B);
    // The writes are already queued with their times; the measurement covers the rendering alone.
    const double t0 = cpuSeconds();
    std::vector<float> x = sink.renderUntil(untilMs);
    if (nsPerFrame)
        *nsPerFrame = (cpuSeconds() - t0) * 1e9 / double(x.size());
    return x;
}

// Counts whole periods between the first and the last rising zero crossing, so cut-off periods at
// the window's ends do no harm. The window must hold at least two crossings, and the wave must
// rise through zero once a period.
double zeroCrossingHz(const std::vector<float>& x, size_t from, size_t to)
{
    double first = -1.0, last = 0.0;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            // Interpolates between the two samples: from -0.1 to 0.3 the crossing lies 0.25 frames
            // after the first.
            double at = double(i - 1) + double(-x[i - 1]) / double(x[i] - x[i - 1]);
            if (first < 0.0)
                first = at;
            else
                ++crossings;
            last = at;
        }
    return crossings * double(kOutputRateHz) / (last - first);
}

// Ten times the logarithm of the mean square equals twenty times that of the RMS. A full-scale
// sine gives -3.01 dB; the range must not be empty.
double rmsDb(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += double(x[i]) * double(x[i]);
    return 10.0 * std::log10(sum / double(to - from));
}

// Milliseconds for the envelope (peak over a period) to go from 10 % to 90 %
// of the steady level after the key-on, and from 90 % to 10 % after the key-off.
std::pair<double, double> riseFallMs(const std::vector<float>& x, size_t on, size_t off)
{
    // Rounded up to 73 frames at 48 kHz, so the envelope window spans a full cycle and holds its
    // peak wherever it starts.
    const size_t period = size_t(kOutputRateHz / kToneHz) + 1;
    auto env = [&](size_t i) {
        float peak = 0.0f;
        for (size_t k = i >= period ? i - period : 0; k <= i; ++k)
            peak = std::max(peak, std::fabs(x[k]));
        return peak;
    };
    // The last envelope value before the key-off serves as the steady level, so the attack must be
    // over by then.
    const float full = env(off - 1);
    // Returns the end of the recording if the level is never reached; a fall that is cut off
    // therefore reads too short, and the render must run on well past the key-off.
    auto first = [&](size_t from, auto pred) {
        for (size_t i = from; i < x.size(); ++i)
            if (pred(env(i)))
                return double(i);
        return double(x.size());
    };
    double r10 = first(on, [&](float e) { return e >= 0.1f * full; });
    double r90 = first(on, [&](float e) { return e >= 0.9f * full; });
    double f90 = first(off, [&](float e) { return e < 0.9f * full; });
    double f10 = first(off, [&](float e) { return e < 0.1f * full; });
    return {(r90 - r10) / kFramesPerMs, (f10 - f90) / kFramesPerMs};
}

// Magnitude spectrum (Hann window) of 2^15 frames from `from`.
std::vector<double> spectrum(const std::vector<float>& x, size_t from)
{
    // The caller must supply at least this many frames after `from`; a power of two suits the FFT.
    const size_t n = 1 << 15;
    std::vector<std::complex<double>> a(n);
    // The window fades both ends to zero; without it the tone, which does not fit a whole number
    // of periods, would leak across the spectrum and pass for spurs.
    for (size_t i = 0; i < n; ++i)
        a[i] = double(x[from + i]) * (0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(n)));
    audiotest::fft(a);
    std::vector<double> mag(n / 2);
    // The input is real, so the upper half mirrors this one. The scale does not matter, as the
    // magnitudes are used as ratios.
    for (size_t i = 0; i < n / 2; ++i)
        mag[i] = std::abs(a[i]);
    return mag;
}

struct ToneFigures {
    double harmonicsDb[4][5];   // timbre, harmonic 2..6 relative to the fundamental
    double spurDb[4] = {-999.0, -999.0, -999.0, -999.0};   // per timbre: the largest component off
    double spurHz[4] = {};                                 // the harmonics, relative to the fundamental
};

// The key-off falls on the end of the render, so the stretch analysed, about 200 to 883 ms, is
// steady tone.
ToneFigures toneFigures(FmCore core)
{
    ToneFigures f{};
    const double binHz = double(kOutputRateHz) / double(1 << 15);
    for (int t = 0; t < 4; ++t) {
        std::vector<float> x = renderTone(core, kTimbre[t], 0, 1500, 1500);
        std::vector<double> mag = spectrum(x, 9600);
        // A bin is about 1.46 Hz wide and a harmonic seldom sits on its centre, so the largest of
        // seven bins is taken. `hz` must lie at least three bins above zero, or the unsigned index
        // wraps.
        auto peakNear = [&](double hz) {
            size_t c = size_t(std::lround(hz / binHz));
            double m = 0.0;
            for (size_t k = c - 3; k <= c + 3 && k < mag.size(); ++k)
                m = std::max(m, mag[k]);
            return m;
        };
        const double fundamental = peakNear(kToneHz);
        for (int h = 2; h <= 6; ++h)
            f.harmonicsDb[t][h - 2] = 20.0 * std::log10(peakNear(h * kToneHz) / fundamental);
        // Starts near 100 Hz to keep a constant offset and its leakage out of the spur figure.
        for (size_t k = size_t(100.0 / binHz); k < mag.size(); ++k) {
            const double hz = double(k) * binHz;
            // The nearest multiple of the fundamental: 700 Hz is 37.7 Hz from 662.26 and is
            // skipped, 720 Hz is 57.7 Hz away and counts as a spur.
            const double nearest = std::round(hz / kToneHz) * kToneHz;
            if (std::fabs(hz - nearest) < 40.0)
                continue;
            const double db = 20.0 * std::log10(mag[k] / fundamental);
            if (db > f.spurDb[t]) {
                f.spurDb[t] = db;
                f.spurHz[t] = hz;
            }
        }
    }
    return f;
}

// A keyed text rendered offline: seconds of audio per CPU second.
double renderSpeed(bool fm, FmCore core, double& audioSeconds)
{
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "cq cq de dl1abc pse k ";
    // Built before the timing starts, so initialising the synthesiser is not counted; keying the
    // text is.
    OfflineRender r;
    r.pc.selectFmCore(core);
    const double t0 = cpuSeconds();
    r.engine.prepareProducer(100, ToneSettings{fm, 666, 4, 4, 15, 1});
    r.engine.sequencer.KeyText(text);
    // Keying has moved the virtual clock to the end of the text; 300 ms more let the last tone die
    // away.
    std::vector<float> samples = r.sound.renderUntil(r.timers.nowMs() + 300);
    const double cpu = cpuSeconds() - t0;
    audioSeconds = double(samples.size()) / kOutputRateHz;
    return audioSeconds / cpu;
}

// RMS of the steady tone and peak of a keyed second through the tone output.
std::pair<double, double> keyedLevel(const ToneSettings& settings, FmCore core)
{
    OfflineRender r;
    r.pc.selectFmCore(core);
    // The pitch goes into the engine's two copies as well as the settings, before the producer is
    // prepared. The largest tone used here, 6600, fits 16 bits.
    r.engine.fixedHost.toneHz = int16_t(settings.toneHz);
    r.engine.state.toneHz = int16_t(settings.toneHz);
    r.engine.prepareProducer(200, settings);
    // Counted from the time that preparing has left on the clock, so the key-on cannot lie in the
    // past.
    const TimeMs on = r.timers.nowMs() + 10;
    r.timers.runUntil(on);
    r.engine.tone.ToneOn();
    r.timers.runUntil(on + 700);
    r.engine.tone.ToneOff();
    std::vector<float> x = r.sound.renderUntil(on + 1000);
    // Measures 300 ms (14400 frames) from 300 ms after the key-on; it ends 100 ms before the
    // key-off, clear of attack and release.
    const size_t from = size_t(Frames::fromMs(on + 300).count());
    // The peak is taken over the whole render, so an overshoot at key-on or key-off shows up in
    // it.
    double peak = 0.0;
    for (float v : x)
        peak = std::max(peak, double(std::fabs(v)));
    return {rmsDb(x, from, from + 14400), 20.0 * std::log10(peak)};
}

} // namespace

int main()
{
    // The order fixes the columns: index 0 is printed under "woody", index 1 under "nuked".
    const FmCore cores[2] = {FmCore::Woody, FmCore::Nuked};
    std::printf("FM cores on the same register writes (666 Hz, attack 4, release 4, volume 15)\n\n");
    std::printf("%-28s %14s %14s\n", "", "woody", "nuked");
    double chip[2], frame[2], pitch[2], level[2], rise[2], fall[2];
    ToneFigures tones[2];
    for (int c = 0; c < 2; ++c) {
        chip[c] = nsPerChipSample(cores[c]);
        std::vector<float> x = renderTone(cores[c], kTimbre[0], 100, 1100, 1400, &frame[c]);
        // Frames 9600 to 48000 are 200 to 1000 ms, inside the tone that sounds from 100 to 1100
        // ms.
        pitch[c] = zeroCrossingHz(x, 9600, 9600 + 38400);
        level[c] = rmsDb(x, 9600, 9600 + 38400);
        std::tie(rise[c], fall[c]) = riseFallMs(x, 100 * kFramesPerMs, 1100 * kFramesPerMs);
        tones[c] = toneFigures(cores[c]);
    }
    // `format` must take exactly one double; it is applied to each core's value before both are
    // padded to the column width.
    auto row = [](const char* name, const double v[2], const char* format) {
        char a[32], b[32];
        std::snprintf(a, sizeof a, format, v[0]);
        std::snprintf(b, sizeof b, format, v[1]);
        std::printf("%-28s %14s %14s\n", name, a, b);
    };
    row("ns per chip sample", chip, "%.1f");
    row("ns per output frame, keyed", frame, "%.1f");
    row("pitch, Hz", pitch, "%.3f");
    row("RMS, dBFS", level, "%.2f");
    row("rise 10-90 %, ms", rise, "%.2f");
    row("fall 90-10 %, ms", fall, "%.2f");
    for (int t = 0; t < 4; ++t)
        for (int h = 2; h <= 6; ++h) {
            char name[48];
            std::snprintf(name, sizeof name, "timbre %d, harmonic %d, dB", t + 1, h);
            // The figures are stored per core, while a row wants one harmonic from both cores side
            // by side.
            const double v[2] = {tones[0].harmonicsDb[t][h - 2], tones[1].harmonicsDb[t][h - 2]};
            row(name, v, "%.1f");
        }
    for (int t = 0; t < 4; ++t) {
        char name[48], at[48];
        std::snprintf(name, sizeof name, "timbre %d, largest spur, dB", t + 1);
        std::snprintf(at, sizeof at, "  at Hz");
        const double spur[2] = {tones[0].spurDb[t], tones[1].spurDb[t]};
        const double spurHz[2] = {tones[0].spurHz[t], tones[1].spurHz[t]};
        row(name, spur, "%.1f");
        row(at, spurHz, "%.0f");
    }

    std::printf("\nLevels through the tone output (RMS of the steady tone / peak, dBFS)\n");
    // The speaker path is chosen by the `false` in the settings; a core has to be named all the
    // same.
    for (int32_t hz : {30, 666, 6600}) {
        auto [rms, peak] = keyedLevel(ToneSettings{false, hz, 4, 4, 15, 1}, FmCore::Woody);
        std::printf("  speaker %4d Hz:                        %6.2f / %6.2f\n", hz, rms, peak);
    }
    for (FmCore core : cores)
        for (int32_t timbre : {1, 4})
            for (int32_t volume : {15, 0}) {
                auto [rms, peak] = keyedLevel(ToneSettings{true, 666, 4, 4, volume, timbre}, core);
                std::printf("  FM %-5s 666 Hz, timbre %d, volume %2d: %6.2f / %6.2f\n",
                            std::string(fmCoreName(core)).c_str(), timbre, volume, rms, peak);
            }

    std::printf("\nOffline render of a keyed text at 20 WpM (seconds of audio per CPU second)\n");
    double seconds = 0.0;
    const double speaker = renderSpeed(false, FmCore::Woody, seconds);
    std::printf("  speaker:         %6.0f x real time (%.0f s of audio)\n", speaker, seconds);
    // `seconds` is overwritten by these calls; the length printed above is the speaker render's.
    for (FmCore core : cores)
        std::printf("  FM on %s:        %6.0f x real time\n", std::string(fmCoreName(core)).c_str(),
                    renderSpeed(true, core, seconds));
    return 0;
}
