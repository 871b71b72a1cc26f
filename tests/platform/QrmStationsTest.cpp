// The other stations in the passband, measured in their rendered sound: where
// they sit, how fast and how loud they key, how their edges sound, and that
// the seed alone decides every sample.

#include "platform/audio/QrmStations.h"

#include "platform/AudioAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using audiotest::dB;
using audiotest::findMarks;
using audiotest::Mark;
using audiotest::toneEnvelope;

std::vector<float> renderQrm(QrmStations& qrm, double seconds, int block = 480)
{
    std::vector<float> out(size_t(seconds * kOutputRateHz), 0.0f);
    for (size_t at = 0; at < out.size(); at += size_t(block))
        qrm.addTo(out.data() + at, int(std::min(out.size() - at, size_t(block))));
    return out;
}

/// Magnitudes of single components over the whole signal, Hann-windowed
/// (Goertzel), scaled so that a steady sine of peak A reads A.
class Lines {
public:
    explicit Lines(const std::vector<float>& x) : windowed_(x.size())
    {
        const double n = double(x.size());
        for (size_t i = 0; i < x.size(); ++i)
            windowed_[i] = double(x[i]) * (0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / (n - 1)));
    }

    double at(double hz) const
    {
        const double coeff = 2.0 * std::cos(2.0 * M_PI * hz / kOutputRateHz);
        double s1 = 0.0, s2 = 0.0;
        for (double v : windowed_) {
            const double s0 = v + coeff * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
        return std::sqrt(power) * 2.0 / (double(windowed_.size()) * 0.5);
    }

private:
    std::vector<double> windowed_;
};

/// The envelope at a station's pitch, through a filter whose first null lies
/// at the least spacing of two stations.
std::vector<float> stationEnvelope(const std::vector<float>& sound, const QrmStations& qrm, int station)
{
    return toneEnvelope(sound, qrm.pitchHz(station), kOutputRateHz / QrmStations::kMinSpacingHz);
}

/// Its marks: where that envelope reaches half the station's peak.
std::vector<Mark> stationMarks(const std::vector<float>& envelope, const QrmStations& qrm, int station)
{
    return findMarks(envelope, 0.5f * qrm.peak(station), 48);
}

struct Band {
    uint64_t seed;
    int stations;
    double toneHz;
};

// Ordinary tones, a low one where stations below it would not fit, and a
// high one.
constexpr Band kBands[] = {
    {1, 3, 666.0}, {2, 3, 666.0}, {3, 2, 800.0}, {4, 3, 120.0}, {5, 3, 2500.0}, {6, 1, 500.0},
};

TEST(QrmStations, EachStationSoundsAtItsOffsetAndNothingNearTheWantedPitch)
{
    for (const Band& band : kBands) {
        SCOPED_TRACE(testing::Message() << "seed " << band.seed << ", tone " << band.toneHz << " Hz");
        QrmStations qrm(band.seed, band.stations, 1.0f, band.toneHz);
        ASSERT_EQ(qrm.stations(), band.stations);
        const Lines lines(renderQrm(qrm, 40.0));

        // Anything within 40 Hz of the wanted pitch.
        double nearWanted = 0.0;
        for (double d = -40.0; d <= 40.0; d += 5.0)
            nearWanted = std::max(nearWanted, lines.at(band.toneHz + d));

        for (int i = 0; i < qrm.stations(); ++i) {
            SCOPED_TRACE(testing::Message() << "station " << i << " at " << qrm.offsetHz(i) << " Hz");
            EXPECT_GE(std::abs(qrm.offsetHz(i)), QrmStations::kMinOffsetHz);
            EXPECT_LE(std::abs(qrm.offsetHz(i)), QrmStations::kMaxOffsetHz);
            // Far enough above 0 Hz that it is not heard mirrored (near 120 Hz
            // only the side above the tone has room).
            EXPECT_GE(qrm.pitchHz(i), 100.0);
            for (int j = 0; j < i; ++j)
                EXPECT_GE(std::abs(qrm.offsetHz(i) - qrm.offsetHz(j)), QrmStations::kMinSpacingHz);

            // Its carrier is the highest line around its stated pitch, well
            // above anything near the wanted pitch.
            const double at = lines.at(qrm.pitchHz(i));
            for (double d : {-20.0, -12.0, -6.0, -3.0, 3.0, 6.0, 12.0, 20.0})
                EXPECT_GT(at, lines.at(qrm.pitchHz(i) + d)) << d << " Hz beside it";
            EXPECT_GT(dB(at / nearWanted), 20.0);
        }
    }
}

TEST(QrmStations, EachStationKeysAtItsSpeedAndLevel)
{
    for (const Band& band : kBands) {
        SCOPED_TRACE(testing::Message() << "seed " << band.seed);
        const float level = 0.5f;
        QrmStations qrm(band.seed, band.stations, level, band.toneHz);
        const std::vector<float> sound = renderQrm(qrm, 40.0);
        for (int i = 0; i < qrm.stations(); ++i) {
            SCOPED_TRACE(testing::Message() << "station " << i << ", " << qrm.wpm(i) << " WpM");
            EXPECT_GE(qrm.wpm(i), QrmStations::kMinWpm);
            EXPECT_LE(qrm.wpm(i), QrmStations::kMaxWpm);
            EXPECT_LE(std::fabs(qrm.levelDb(i) - dB(level)), QrmStations::kLevelSpreadDb + 1e-9);

            const std::vector<float> envelope = stationEnvelope(sound, qrm, i);
            const std::vector<Mark> marks = stationMarks(envelope, qrm, i);
            ASSERT_GT(marks.size(), 20u);
            // Dots are the marks shorter than two units; their median is the unit.
            std::vector<double> dots;
            for (const Mark& m : marks) {
                const double frames = m.endFrame - m.startFrame;
                if (frames < 2.0 * double(qrm.unitFrames(i)))
                    dots.push_back(frames);
            }
            ASSERT_GT(dots.size(), 5u);
            std::nth_element(dots.begin(), dots.begin() + long(dots.size() / 2), dots.end());
            const double measuredWpm = 1.2 * kOutputRateHz / dots[dots.size() / 2];
            EXPECT_NEAR(measuredWpm, qrm.wpm(i), 0.02 * qrm.wpm(i));

            // The amplitude in the middle of its dashes is its stated peak.
            std::vector<float> middles;
            for (const Mark& m : marks)
                if (m.endFrame - m.startFrame > 2.5 * double(qrm.unitFrames(i)))
                    middles.push_back(envelope[size_t((m.startFrame + m.endFrame) / 2)]);
            ASSERT_FALSE(middles.empty());
            std::nth_element(middles.begin(), middles.begin() + long(middles.size() / 2), middles.end());
            EXPECT_NEAR(dB(middles[middles.size() / 2] / qrm.peak(i)), 0.0, 0.5);
            EXPECT_NEAR(dB(qrm.peak(i) / QrmStations::kWantedPeak), qrm.levelDb(i), 1e-3);
        }
    }
}

TEST(QrmStations, DrawsSpreadOverTheirRangesAcrossSeeds)
{
    // Many bands at once: the pitches, speeds and levels use their whole
    // ranges, above and below the tone, and never come near the wanted pitch.
    int minWpm = 1000, maxWpm = 0, below = 0, above = 0;
    double minDb = 100.0, maxDb = -100.0;
    for (uint64_t seed = 100; seed < 400; ++seed) {
        QrmStations qrm(seed, 3, 1.0f, 700.0);
        for (int i = 0; i < 3; ++i) {
            ASSERT_GE(std::abs(qrm.offsetHz(i)), QrmStations::kMinOffsetHz) << seed;
            ASSERT_LE(std::abs(qrm.offsetHz(i)), QrmStations::kMaxOffsetHz) << seed;
            (qrm.offsetHz(i) < 0 ? below : above) += 1;
            minWpm = std::min(minWpm, qrm.wpm(i));
            maxWpm = std::max(maxWpm, qrm.wpm(i));
            minDb = std::min(minDb, qrm.levelDb(i));
            maxDb = std::max(maxDb, qrm.levelDb(i));
            ASSERT_LE(std::fabs(qrm.levelDb(i)), QrmStations::kLevelSpreadDb + 1e-6) << seed;
        }
    }
    EXPECT_GT(below, 300);
    EXPECT_GT(above, 300);
    EXPECT_EQ(minWpm, QrmStations::kMinWpm);
    EXPECT_EQ(maxWpm, QrmStations::kMaxWpm);
    EXPECT_LT(minDb, -5.0);
    EXPECT_GT(maxDb, 5.0);
}

TEST(QrmStations, KeyingEdgesAreSoft)
{
    // One station alone: silence between its marks is exact zero, so every
    // mark's first and last samples can be found and must start and end on
    // a ramp, not with a jump to the full tone.
    QrmStations qrm(7, 1, 1.0f, 666.0);
    const std::vector<float> sound = renderQrm(qrm, 30.0);
    const float peak = qrm.peak(0);
    const size_t halfMs = kOutputRateHz / 2000;
    const size_t edge = size_t(QrmStations::kEdgeMs * kOutputRateHz / 1000.0);
    int onsets = 0;
    for (size_t i = 1; i + edge < sound.size(); ++i) {
        if (sound[i - 1] != 0.0f || sound[i] == 0.0f)
            continue;
        // A mark begins here (a zero crossing inside a mark is a single zero sample).
        if (i >= 2 && sound[i - 2] != 0.0f)
            continue;
        ++onsets;
        float early = 0.0f, later = 0.0f;
        for (size_t k = i; k < i + halfMs; ++k)
            early = std::max(early, std::fabs(sound[k]));
        for (size_t k = i + edge; k < i + edge + 48; ++k)
            later = std::max(later, std::fabs(sound[k]));
        EXPECT_LT(early, 0.05f * peak) << "at frame " << i;
        EXPECT_GT(later, 0.9f * peak) << "at frame " << i;
    }
    EXPECT_GT(onsets, 50);
    // Sample to sample, the sound never moves more than its sine does.
    float largestStep = 0.0f;
    for (size_t i = 1; i < sound.size(); ++i)
        largestStep = std::max(largestStep, std::fabs(sound[i] - sound[i - 1]));
    EXPECT_LE(largestStep, 1.01 * peak * 2.0 * M_PI * qrm.pitchHz(0) / kOutputRateHz);
}

TEST(QrmStations, TheSeedAloneDecidesEverySample)
{
    QrmStations first(42, 3, 0.7f, 666.0), second(42, 3, 0.7f, 666.0), third(43, 3, 0.7f, 666.0);
    // However the stream is cut into blocks.
    const std::vector<float> a = renderQrm(first, 20.0, 480);
    const std::vector<float> b = renderQrm(second, 20.0, 37);
    const std::vector<float> c = renderQrm(third, 20.0, 480);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(first.callsign(i), second.callsign(i));
        EXPECT_EQ(first.text(i), second.text(i));
    }
}

TEST(QrmStations, ARestartBeginsTheStationsOfItsSeedAfresh)
{
    QrmStations fresh(42, 3, 0.7f, 666.0);
    QrmStations reused(11, 2, 1.0f, 900.0);
    renderQrm(reused, 30.0);   // well into other calls
    reused.restart(42, 3, 0.7f, 666.0);
    EXPECT_TRUE(renderQrm(fresh, 20.0) == renderQrm(reused, 20.0));

    // Against a wanted tone the caller names, the same stations at its scale.
    reused.restart(42, 3, 0.7f, 666.0, 2.0f * QrmStations::kWantedPeak);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(reused.peak(i), 2.0f * fresh.peak(i));
        EXPECT_NEAR(reused.levelDb(i), fresh.levelDb(i), 1e-6);
    }

    QrmStations silent;
    std::vector<float> out(4800, 0.0f);
    silent.addTo(out.data(), int(out.size()));
    EXPECT_EQ(silent.stations(), 0);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
}

TEST(QrmStations, AddsToWhatIsThere)
{
    QrmStations alone(9, 2, 1.0f, 666.0), added(9, 2, 1.0f, 666.0);
    const std::vector<float> qrm = renderQrm(alone, 10.0);
    std::vector<float> mixed(qrm.size(), 0.25f);
    added.addTo(mixed.data(), int(mixed.size()));
    for (size_t i = 0; i < mixed.size(); i += 997)
        ASSERT_NEAR(mixed[i], 0.25f + qrm[i], 1e-6f) << i;
}

} // namespace
