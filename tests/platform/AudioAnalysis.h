#pragma once
// Measurements on rendered audio for the sound tests.

#include "platform/Clock.h"
#include "platform/audio/AudioFrames.h"
#include "platform/audio/ChipWrite.h"
#include "platform/audio/EmulatedPc.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace audiotest {

/// A clock the test sets by hand: every port write carries its time.
class ManualClock final : public Clock {
public:
    TimeMs nowMs() const override { return now; }
    double timeOfDay() const override { return 0.5; }
    TimeMs now = 0;
};

/// One stretch of sound, in fractional frames: where it crosses the detection
/// threshold going up and coming down.
struct Mark {
    double startFrame;
    double endFrame;
};

/// The marks of a signal: stretches where |x| reaches `threshold`, separated by
/// at least `minGapFrames` frames below it. Both edges are interpolated between
/// the two frames around the crossing.
inline std::vector<Mark> findMarks(const std::vector<float>& x, float threshold, int minGapFrames)
{
    std::vector<Mark> marks;
    size_t i = 0;
    const size_t n = x.size();
    auto above = [&](size_t k) { return std::fabs(x[k]) >= threshold; };
    auto crossing = [&](size_t lo, size_t hi) {
        double a = std::fabs(x[lo]), b = std::fabs(x[hi]);
        return double(lo) + (threshold - a) / (b - a) * double(hi - lo);
    };
    while (i < n) {
        while (i < n && !above(i))
            ++i;
        if (i >= n)
            break;
        double start = i == 0 ? 0.0 : crossing(i - 1, i);
        size_t last = i;
        size_t k = i;
        while (k < n) {
            if (above(k)) {
                last = k;
            } else if (k - last >= size_t(minGapFrames)) {
                break;
            }
            ++k;
        }
        double end = double(last);
        if (last + 1 < n) {
            double a = std::fabs(x[last]), b = std::fabs(x[last + 1]);
            end = double(last) + (a - threshold) / (a - b);
        }
        marks.push_back({start, end});
        i = k;
    }
    return marks;
}

/// Frequency from the rising zero crossings in [from, to), interpolated.
inline double zeroCrossingHz(const std::vector<float>& x, size_t from, size_t to)
{
    double first = -1.0, last = -1.0;
    int count = 0;
    for (size_t i = from + 1; i < to; ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            double t = double(i - 1) + double(x[i - 1]) / double(x[i - 1] - x[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++count;
        }
    }
    if (count < 2)
        return 0.0;
    return double(count - 1) / (last - first) * kOutputRateHz;
}

/// Magnitude of the component at `hz` in [from, from + length), Hann-windowed.
inline double magnitudeAt(const std::vector<float>& x, size_t from, size_t length, double hz)
{
    double re = 0.0, im = 0.0;
    const double w = 2.0 * M_PI * hz / kOutputRateHz;
    for (size_t i = 0; i < length; ++i) {
        double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(length - 1));
        double v = double(x[from + i]) * hann;
        re += v * std::cos(w * double(i));
        im -= v * std::sin(w * double(i));
    }
    return std::sqrt(re * re + im * im) * 2.0 / (double(length) * 0.5);
}

inline double rms(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += double(x[i]) * double(x[i]);
    return std::sqrt(sum / double(to - from));
}

inline double dB(double ratio)
{
    return 20.0 * std::log10(ratio);
}

/// The amplitude envelope of the component at `hz`: the signal mixed down to
/// 0 Hz and smoothed by two moving averages of `windowFrames` each (a
/// triangular filter with its first null at rateHz / windowFrames Hz).
/// A steady sine at `hz` of peak A reads A; the output lags by windowFrames - 1.
/// `rateHz` is the sample rate of `x` (a file read back may have its own).
inline std::vector<float> toneEnvelope(const std::vector<float>& x, double hz, int windowFrames,
                                       double rateHz = kOutputRateHz)
{
    const double w = 2.0 * M_PI * hz / rateHz;
    const double stepC = std::cos(w), stepS = std::sin(w);
    double c = 1.0, s = 0.0;
    std::vector<double> re(x.size()), im(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        re[i] = double(x[i]) * c;
        im[i] = -double(x[i]) * s;
        const double nc = c * stepC - s * stepS;
        s = c * stepS + s * stepC;
        c = nc;
        if ((i & 1023) == 0) {   // keep the phasor on the unit circle
            const double r = 1.0 / std::sqrt(c * c + s * s);
            c *= r;
            s *= r;
        }
    }
    auto average = [&](std::vector<double>& v) {
        double sum = 0.0;
        std::vector<double> out(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            sum += v[i];
            if (i >= size_t(windowFrames))
                sum -= v[i - size_t(windowFrames)];
            out[i] = sum / windowFrames;
        }
        v.swap(out);
    };
    for (auto* v : {&re, &im}) {
        average(*v);
        average(*v);
    }
    std::vector<float> envelope(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        envelope[i] = float(2.0 * std::sqrt(re[i] * re[i] + im[i] * im[i]));
    return envelope;
}

/// In-place radix-2 FFT; `a.size()` must be a power of two.
inline void fft(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2.0 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1.0;
            for (size_t k = 0; k < len / 2; ++k, wk *= w) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

/// Splatter of a keyed tone: the energy of `x` farther than `keepHz` from
/// every harmonic of `toneHz`, relative to the energy near the harmonics, in
/// dB. The default 250 Hz is what a 500 Hz CW filter tuned to the tone passes:
/// the keying's own sidebands, and what a listener next door does not hear.
/// The clicks of hard edges spread over the whole band; a soft edge keeps its
/// energy next to the tone. `x` must start and end in silence (no window).
inline double splatterDb(const std::vector<float>& x, double toneHz, double keepHz = 250.0)
{
    size_t n = 1;
    while (n < x.size())
        n <<= 1;
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < x.size(); ++i)
        a[i] = x[i];
    fft(a);
    double near = 0.0, far = 0.0;
    for (size_t k = 1; k < n / 2; ++k) {
        const double hz = double(k) * kOutputRateHz / double(n);
        const double harmonic = std::max(1.0, std::round(hz / toneHz)) * toneHz;
        (std::fabs(hz - harmonic) <= keepHz ? near : far) += std::norm(a[k]);
    }
    return 10.0 * std::log10(far / near);
}

/// The FM registers of channel 0 as the tone output loads them: every
/// register of both sets cleared, OPL2 mode, then the fixed voice set.
struct FmVoiceSetup {
    uint8_t modulatorLevel = 0xFF;   // register 0x40: timbre 1
    uint8_t attackDecay = 0xF0;      // registers 0x60/0x63: fastest attack
    uint8_t sustainRelease = 0x0F;   // registers 0x80/0x83: fastest release
    uint8_t carrierLevel = 0x00;     // register 0x43: loudest
};

inline void writeFm(EmulatedPc& pc, uint16_t base, int reg, int value)
{
    pc.out(base, uint8_t(reg));
    pc.out(uint16_t(base + 1), uint8_t(value));
}

inline void loadFmVoice(EmulatedPc& pc, uint16_t base, const FmVoiceSetup& v)
{
    for (int r = 0; r < 256; ++r) {
        writeFm(pc, base, r, 0);
        writeFm(pc, uint16_t(base + 2), r, 0);
    }
    writeFm(pc, uint16_t(base + 2), 5, 0);
    const int regs[][2] = {{0x20, 0x24}, {0x40, v.modulatorLevel}, {0x60, v.attackDecay},
                           {0x80, v.sustainRelease}, {0xA0, 0x98}, {0x23, 0x24},
                           {0x43, v.carrierLevel}, {0x63, v.attackDecay}, {0x83, v.sustainRelease},
                           {0xC0, 0x3A}, {0xE0, 0x00}, {0xE3, 0x00}};
    for (const auto& r : regs)
        writeFm(pc, base, r[0], r[1]);
}

/// ToneOn / ToneOff of the FM path for 666 Hz (frequency number 873, block 2).
inline void fmKeyOn(EmulatedPc& pc, uint16_t base)
{
    writeFm(pc, base, 0xA0, 0x69);
    writeFm(pc, base, 0xB0, 0x2B);
}
inline void fmKeyOff(EmulatedPc& pc, uint16_t base)
{
    writeFm(pc, base, 0xB0, 0x0B);
}

/// ToneOn / ToneOff of the speaker path for a PIT divisor.
inline void speakerOn(EmulatedPc& pc, uint16_t divisor)
{
    pc.out(0x43, 0xB6);
    pc.out(0x42, uint8_t(divisor & 0xFF));
    pc.out(0x42, uint8_t(divisor >> 8));
    uint8_t saved = pc.in(0x61) & 0xFC;
    pc.out(0x61, uint8_t(saved | 3));
}
inline void speakerOff(EmulatedPc& pc)
{
    pc.out(0x61, uint8_t(pc.in(0x61) & 0xFC));
}

/// Marks keyed by a dot length: '.' a dot, '-' a dash of three, each followed
/// by a one-dot gap; ' ' adds two dots (a character gap), '/' four more (a
/// word gap). Starts at `fromMs`; returns the time after the last gap.
inline TimeMs keyPattern(EmulatedPc& pc, ManualClock& clock, const char* pattern, uint16_t divisor,
                         TimeMs dotMs, TimeMs fromMs)
{
    TimeMs t = fromMs;
    for (const char* e = pattern; *e; ++e) {
        if (*e == ' ' || *e == '/') {
            t += *e == ' ' ? 2 * dotMs : 4 * dotMs;
            continue;
        }
        clock.now = t;
        speakerOn(pc, divisor);
        t += *e == '.' ? dotMs : 3 * dotMs;
        clock.now = t;
        speakerOff(pc);
        t += dotMs;
    }
    return t;
}

/// "PARIS PARIS PARIS", the word speeds are measured by.
inline constexpr const char* kParisThrice = ".--. .- .-. .. .../.--. .- .-. .. .../.--. .- .-. .. .../";

} // namespace audiotest
