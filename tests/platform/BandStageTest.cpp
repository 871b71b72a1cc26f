// The band stage measured on what it renders: the noise's level in the
// receiver's bandwidth and its spectrum, the fading's depth, period and
// smoothness, the flutter's rate, the static crashes' rate, the limiter, and
// a stage that was switched off touching nothing.

#include "platform/audio/BandStage.h"

#include "platform/audio/EmulatedPc.h"
#include "platform/audio/OfflineSoundSink.h"

#include "platform/AudioAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace {

using audiotest::ManualClock;

constexpr uint16_t kDivisor = 1193;                  // the speaker at 1000.15 Hz
constexpr double kToneHz = 1193180.0 / kDivisor;

BandSetup setupOf(const BandConditions& c, uint64_t seed = 1)
{
    BandSetup s;
    s.conditions = c;
    s.seed = seed;
    s.toneHz = int32_t(std::lround(kToneHz));
    s.wantedRms = BandSetup::kSpeakerFundamentalRms;
    return s;
}

// The speaker keyed from `onMs` to `offMs`, through the band from time 0 on
// (none when `band` is null), rendered up to `totalMs`.
std::vector<float> render(const BandSetup* band, TimeMs onMs, TimeMs offMs, TimeMs totalMs)
{
    ManualClock clock;
    OfflineSoundSink sink(0);
    EmulatedPc pc(clock, sink);
    if (band)
        pc.startBand(*band);
    clock.now = onMs;
    audiotest::speakerOn(pc, kDivisor);
    clock.now = offMs;
    audiotest::speakerOff(pc);
    return sink.renderUntil(totalMs);
}

// The stage alone on `frames` frames of a constant input.
std::vector<float> stageOn(const BandSetup& setup, size_t frames, float input = 0.0f)
{
    BandStage stage;
    stage.start(setup);
    std::vector<float> out(frames, input);
    for (size_t at = 0; at < frames; at += 1000)
        stage.process(out.data() + at, int(std::min<size_t>(1000, frames - at)));
    return out;
}

// Power per bin of kOutputRateHz / kBins Hz (Welch: Hann windows overlapping
// by half), one-sided: the bins of a band add up to the power in it.
constexpr size_t kBins = 8192;
constexpr double kBinHz = double(kOutputRateHz) / kBins;

std::vector<double> powerPerBin(const std::vector<float>& x, size_t from, size_t to)
{
    std::vector<double> p(kBins / 2, 0.0);
    double windowPower = 0.0;
    for (size_t i = 0; i < kBins; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / kBins);
        windowPower += w * w;
    }
    int segments = 0;
    std::vector<std::complex<double>> a(kBins);
    for (size_t start = from; start + kBins <= to; start += kBins / 2, ++segments) {
        for (size_t i = 0; i < kBins; ++i)
            a[i] = double(x[start + i]) * (0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / kBins));
        audiotest::fft(a);
        for (size_t k = 1; k < kBins / 2; ++k)
            p[k] += 2.0 * std::norm(a[k]) / (double(kBins) * windowPower);
    }
    for (double& v : p)
        v /= segments;
    return p;
}

double powerIn(const std::vector<double>& perBin, double loHz, double hiHz)
{
    double sum = 0.0;
    for (size_t k = size_t(std::ceil(loHz / kBinHz)); k <= size_t(hiHz / kBinHz) && k < perBin.size(); ++k)
        sum += perBin[k];
    return sum;
}

// Average density (per bin) within `widthHz` around `hz`, in dB.
double densityDbAt(const std::vector<double>& perBin, double hz, double widthHz = 40.0)
{
    return 10.0 * std::log10(powerIn(perBin, hz - widthHz / 2, hz + widthHz / 2) / (widthHz / kBinHz));
}

TEST(BandStage, NoiseHasTheSetRatioInTheFiltersBandwidth)
{
    constexpr int kBandwidthHz = 500;
    const double lo = kToneHz - kBandwidthHz / 2.0, hi = kToneHz + kBandwidthHz / 2.0;
    // The tone as it is heard without a band: its power in the bandwidth.
    const std::vector<float> clean = render(nullptr, 0, 3000, 3000);
    const double tonePower = powerIn(powerPerBin(clean, 4800, clean.size()), lo, hi);
    for (int snrDb : {20, 6, 0}) {
        SCOPED_TRACE(snrDb);
        BandConditions c;
        c.noise = true;
        c.snrDb = snrDb;
        c.bandwidthHz = kBandwidthHz;
        const BandSetup setup = setupOf(c);
        // The noise in the gap after a tone of the same render.
        const std::vector<float> heard = render(&setup, 0, 1000, 13000);
        const double noisePower = powerIn(powerPerBin(heard, 48 * 1100, heard.size()), lo, hi);
        EXPECT_NEAR(10.0 * std::log10(tonePower / noisePower), snrDb, 1.0);
    }
}

TEST(BandStage, TheNoisesSpectrumFollowsTheFilter)
{
    struct Row {
        int toneHz;
        int bandwidthHz;
    };
    for (const Row row : {Row{1000, 500}, Row{1800, 2400}, Row{600, 250}}) {
        SCOPED_TRACE(testing::Message() << row.bandwidthHz << " Hz around " << row.toneHz << " Hz");
        BandConditions c;
        c.noise = true;
        c.bandwidthHz = row.bandwidthHz;
        BandSetup setup = setupOf(c);
        setup.toneHz = row.toneHz;
        const std::vector<float> noise = stageOn(setup, 48000 * 20);
        const std::vector<double> p = powerPerBin(noise, 0, noise.size());
        const double half = row.bandwidthHz / 2.0;
        const double width = std::min(40.0, half / 2);
        const double centre = densityDbAt(p, row.toneHz, width);
        // Flat across the middle of the passband, 3 dB down at its edges, a
        // fourth-order slope beyond them (24 dB at twice the half width).
        EXPECT_NEAR(densityDbAt(p, row.toneHz + half / 2, width), centre, 1.0);
        EXPECT_NEAR(densityDbAt(p, row.toneHz + half, width), centre - 3.0, 1.0);
        EXPECT_LT(densityDbAt(p, row.toneHz + 2 * half, width), centre - 20.0);
        if (row.toneHz > 2 * half) {
            EXPECT_NEAR(densityDbAt(p, row.toneHz - half / 2, width), centre, 1.0);
            EXPECT_NEAR(densityDbAt(p, row.toneHz - half, width), centre - 3.0, 1.0);
            EXPECT_LT(densityDbAt(p, row.toneHz - 2 * half, width), centre - 20.0);
        }
    }
}

// The envelope of a long steady tone: its swings between the peaks and the
// troughs, found with a hysteresis of a third of the depth.
struct Swings {
    double depthDb;     // mean of peak minus trough
    double periodS;     // mean time from peak to peak
    int peaks;
};

Swings swingsOf(const std::vector<float>& sound, double depthDb)
{
    const std::vector<float> env = audiotest::toneEnvelope(sound, kToneHz, 480);
    std::vector<double> db;   // every 10 ms
    for (size_t i = 480; i < env.size(); i += 480)
        db.push_back(20.0 * std::log10(std::max(double(env[i]), 1e-6)));
    std::vector<double> peakAt, depths;
    bool rising = false;
    double extreme = db[0], lastPeak = db[0];
    size_t extremeAt = 0;
    for (size_t i = 1; i < db.size(); ++i) {
        if (rising ? db[i] > extreme : db[i] < extreme) {
            extreme = db[i];
            extremeAt = i;
        } else if (std::fabs(db[i] - extreme) > depthDb / 3) {
            if (rising) {
                peakAt.push_back(double(extremeAt) * 0.01);
                lastPeak = extreme;
            } else if (!peakAt.empty()) {
                depths.push_back(lastPeak - extreme);
            }
            rising = !rising;
            extreme = db[i];
            extremeAt = i;
        }
    }
    Swings s{0.0, 0.0, int(peakAt.size())};
    for (double d : depths)
        s.depthDb += d / double(depths.size());
    if (peakAt.size() > 1)
        s.periodS = (peakAt.back() - peakAt.front()) / double(peakAt.size() - 1);
    return s;
}

TEST(BandStage, FadingHasTheSetDepthAndPeriodAndNoStep)
{
    struct Row {
        int depthDb;
        int periodS;
    };
    for (const Row row : {Row{12, 8}, Row{20, 3}, Row{6, 5}}) {
        SCOPED_TRACE(testing::Message() << row.depthDb << " dB, " << row.periodS << " s");
        BandConditions c;
        c.fading = true;
        c.fadeDepthDb = row.depthDb;
        c.fadePeriodS = row.periodS;
        const BandSetup setup = setupOf(c);
        const TimeMs lengthMs = TimeMs(row.periodS) * 25 * 1000;   // some 25 periods
        const Swings s = swingsOf(render(&setup, 0, lengthMs, lengthMs), row.depthDb);
        EXPECT_GE(s.peaks, 18);
        EXPECT_NEAR(s.depthDb, row.depthDb, 0.2 * row.depthDb);
        EXPECT_NEAR(s.periodS, row.periodS, 0.2 * row.periodS);
    }

    // The deepest and fastest fading on a steady level: the gain itself. It
    // never steps by more than the stated threshold from frame to frame.
    BandConditions hardest;
    hardest.fading = true;
    hardest.fadeDepthDb = BandConditions::kMaxFadeDepthDb;
    hardest.fadePeriodS = BandConditions::kMinFadePeriodS;
    const std::vector<float> gain = stageOn(setupOf(hardest, 5), 48000 * 60, 0.5f);
    double largestStep = 0.0, lowest = 1.0;
    for (size_t i = 1; i < gain.size(); ++i) {
        largestStep = std::max(largestStep, double(std::fabs(gain[i] - gain[i - 1])) / 0.5);
        lowest = std::min(lowest, double(gain[i]) / 0.5);
    }
    EXPECT_LE(largestStep, BandStage::kMaxFadeStepPerFrame);
    EXPECT_LT(20.0 * std::log10(lowest), -25.0);   // and it does go deep
}

TEST(BandStage, FlutterWobblesAtItsRateAndKeepsTheLoudness)
{
    for (int hz : {3, 10, 30}) {
        SCOPED_TRACE(hz);
        BandConditions c;
        c.flutter = true;
        c.flutterHz = hz;
        const std::vector<float> gain = stageOn(setupOf(c, 9), 48000 * 30, 0.5f);
        double meanSquare = 0.0, mean = 0.0;
        for (float g : gain) {
            mean += double(g) / 0.5;
            meanSquare += double(g) * g / 0.25;
        }
        mean /= double(gain.size());
        meanSquare /= double(gain.size());
        EXPECT_NEAR(10.0 * std::log10(meanSquare), 0.0, 0.5);
        // Three tones around the rate cross their mean about twice a cycle.
        int crossings = 0;
        for (size_t i = 1; i < gain.size(); ++i)
            crossings += (gain[i - 1] / 0.5 < mean) != (gain[i] / 0.5 < mean);
        EXPECT_NEAR(crossings / 30.0 / 2.0, hz, 0.3 * hz);
    }
}

TEST(BandStage, StaticCrashesComeAtTheSetRate)
{
    struct Row {
        int perMinute;
        int minutes;
    };
    for (const Row row : {Row{6, 10}, Row{20, 6}}) {
        SCOPED_TRACE(row.perMinute);
        BandConditions c;
        c.qrn = true;
        c.qrnPerMinute = row.perMinute;
        const BandSetup setup = setupOf(c, 4);
        BandStage stage;
        stage.start(setup);
        // A crash: the peak envelope rises above a tenth of the crashes'
        // level; 50 ms below it ends it (two crashes closer than that, a few
        // in a hundred at these rates, count as one).
        const double threshold = 0.1 * setup.wantedRms;
        std::vector<float> block(4800);
        double envelope = 0.0;
        int crashes = 0;
        int quiet = 2400;
        for (int b = 0; b < row.minutes * 600; ++b) {
            std::fill(block.begin(), block.end(), 0.0f);
            stage.process(block.data(), int(block.size()));
            for (float x : block) {
                envelope = std::max(double(std::fabs(x)), envelope * 0.999);
                if (envelope > threshold) {
                    crashes += quiet >= 2400;
                    quiet = 0;
                } else {
                    ++quiet;
                }
            }
        }
        const double expected = row.perMinute * row.minutes;
        EXPECT_NEAR(crashes, expected, 0.2 * expected);
    }
}

TEST(BandStage, TheLimiterLeavesTheWantedSignalAndKeepsAllBelowFullScale)
{
    for (float x : {0.0f, 0.3f, -0.5f, 0.9f, -0.9f})
        EXPECT_EQ(BandStage::limit(x), x);
    float last = 0.9f;
    for (float x = 0.901f; x < 20.0f; x *= 1.01f) {
        const float y = BandStage::limit(x);
        EXPECT_GT(y, last - 1e-6f);   // it never turns back
        EXPECT_LE(y, 1.0f);
        EXPECT_EQ(BandStage::limit(-x), -y);
        last = y;
    }

    // The loudest band the settings allow over a steady tone.
    BandConditions worst = bandPreset(BandPreset::Contest);
    worst.snrDb = BandConditions::kMinSnrDb;
    worst.bandwidthHz = BandConditions::kMaxBandwidthHz;
    worst.qrmLevelDb = BandConditions::kMaxQrmLevelDb;
    worst.qrnLevelDb = BandConditions::kMaxQrnLevelDb;
    worst.qrnPerMinute = BandConditions::kMaxQrnPerMinute;
    for (const BandConditions& c : {bandPreset(BandPreset::Contest), worst}) {
        const BandSetup setup = setupOf(c, 2);
        const std::vector<float> heard = render(&setup, 0, 20000, 20000);
        float loudest = 0.0f;
        for (float x : heard)
            loudest = std::max(loudest, std::fabs(x));
        EXPECT_LE(loudest, 1.0f);
        EXPECT_GT(loudest, 0.2f);
    }
}

// The stage switched on and off again in a silence before the tone: it
// fades out within 10 ms of the switch, and from then on every frame is the
// one rendered without a band.
TEST(BandStage, OffItTouchesNothing)
{
    ManualClock clock;
    OfflineSoundSink sink(0);
    EmulatedPc pc(clock, sink);
    const BandSetup setup = setupOf(bandPreset(BandPreset::Contest));
    pc.startBand(setup);
    clock.now = 100;
    pc.stopBand();
    clock.now = 200;
    audiotest::speakerOn(pc, kDivisor);
    clock.now = 700;
    audiotest::speakerOff(pc);
    const std::vector<float> heard = sink.renderUntil(1000);
    const std::vector<float> clean = render(nullptr, 200, 700, 1000);
    ASSERT_EQ(heard.size(), clean.size());
    const size_t off = 4800, faded = off + BandStage::kRampFrames;
    EXPECT_NE(std::vector<float>(heard.begin(), heard.begin() + off),
              std::vector<float>(clean.begin(), clean.begin() + off));
    EXPECT_EQ(std::vector<float>(heard.begin() + faded, heard.end()),
              std::vector<float>(clean.begin() + faded, clean.end()));
    EXPECT_FALSE(sink.renderer().bandOn());
    // It comes and goes without a step: no change from frame to frame at
    // the switches larger than the band's own.
    auto largestStep = [&](size_t from, size_t to) {
        float m = 0.0f;
        for (size_t i = from + 1; i < to; ++i)
            m = std::max(m, std::fabs(heard[i] - heard[i - 1]));
        return m;
    };
    const float own = largestStep(480, off - 48);
    EXPECT_LE(largestStep(0, 480), own);
    EXPECT_LE(largestStep(off - 48, faded + 48), own);
}

} // namespace
