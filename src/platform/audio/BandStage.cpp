#include "platform/audio/BandStage.h"

#include "platform/audio/AudioFrames.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kRateHz = kOutputRateHz;

// Each effect draws from a generator of its own, seeded from the run's seed.
constexpr uint64_t kNoiseSalt = 0x6E6F697365000001ull;
constexpr uint64_t kFadeSalt = 0x6661646500000002ull;
constexpr uint64_t kFlutterSalt = 0x666C757474000003ull;
constexpr uint64_t kCrashSalt = 0x6372617368000004ull;
constexpr uint64_t kQrmSalt = 0x71726D0000000005ull;

// A fourth-order Butterworth lowpass passes noise over 1.0262 times its
// cutoff ((pi/8) / sin(pi/8)); the passband built from it centres twice
// that on the tone.
constexpr double kButterworth4NoiseWidth = 1.0262;

// A level in dB as a factor of amplitude.
double fromDb(double db)
{
    return std::pow(10.0, db / 20.0);
}

} // namespace

std::unique_ptr<QrmStations> makeQrmStations(const BandSetup& setup)
{
    const BandConditions c = setup.conditions.clamped();
    if (!c.qrm)
        return nullptr;
    // The stations' level is set against the wanted tone as it is heard:
    // the speaker's, or the FM voice's at its volume.
    const double wanted = setup.wantedRms / BandSetup::kSpeakerFundamentalRms;
    return std::make_unique<QrmStations>(setup.seed ^ kQrmSalt, c.qrmStations, float(wanted * fromDb(c.qrmLevelDb)),
                                         double(setup.toneHz), kOutputRateHz);
}

void BandStage::releaseQrm()
{
    if (qrm_ && qrmSupply_ && !ownQrm_)
        qrmSupply_->retire(qrm_);
    ownQrm_.reset();
    qrm_ = nullptr;
}

void BandStage::Random::seed(uint64_t s)
{
    // splitmix64 spreads any seed over the whole state; the state must not be 0.
    uint64_t z = s + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    state = (z ^ (z >> 31)) | 1;
}

uint64_t BandStage::Random::next()
{
    // xorshift64*
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1Dull;
}

void BandStage::Biquad::lowpass(double cutoffHz, double q)
{
    const double w0 = 2.0 * std::numbers::pi * cutoffHz / kRateHz;
    const double cosW = std::cos(w0);
    const double alpha = std::sin(w0) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    b0 = (1.0 - cosW) / 2.0 / a0;
    b1 = (1.0 - cosW) / a0;
    b2 = b0;
    a1 = -2.0 * cosW / a0;
    a2 = (1.0 - alpha) / a0;
    z1 = z2 = 0.0;
}

void BandStage::start(const BandSetup& setup)
{
    setup_ = setup;
    setup_.conditions = setup.conditions.clamped();
    const BandConditions& c = setup_.conditions;
    on_ = c.any();
    rampLevel_ = 0.0;
    rampStep_ = 1.0 / kRampFrames;
    const double wantedRms = std::max(double(setup_.wantedRms), 1e-6);

    releaseQrm();
    if (c.qrm) {
        if (qrmSupply_) {
            qrm_ = qrmSupply_->take();
        } else {
            ownQrm_ = makeQrmStations(setup_);
            qrm_ = ownQrm_.get();
        }
    }

    // The wanted signal's gain.
    gainOn_ = c.fading || c.flutter;
    fadeRandom_.seed(setup_.seed ^ kFadeSalt);
    fadeFromDb_ = 0.0;
    fadeToDb_ = 0.0;
    fadeDown_ = true;
    newFadeSwing();
    flutterRandom_.seed(setup_.seed ^ kFlutterSalt);
    for (int i = 0; i < 3; ++i) {
        const double hz = c.flutterHz * flutterRandom_.between(0.7, 1.3);
        flutterPhase_[i] = 2.0 * std::numbers::pi * flutterRandom_.uniform();
        flutterStep_[i] = 2.0 * std::numbers::pi * hz * kControlFrames / kRateHz;
    }
    untilControl_ = 0;
    gain_ = 1.0;
    gainStep_ = 0.0;
    if (gainOn_)
        gain_ = nextControlGain();

    // The receiver's filter: half the bandwidth on each side of the tone.
    filterOn_ = c.noise || c.qrn;
    const double cutoffHz = c.bandwidthHz / 2.0;
    for (Biquad* low : {lowI_, lowQ_}) {
        low[0].lowpass(cutoffHz, 0.5411961);   // 1 / (2 cos(pi/8))
        low[1].lowpass(cutoffHz, 1.3065630);   // 1 / (2 cos(3 pi/8))
    }
    const double w = 2.0 * std::numbers::pi * setup_.toneHz / kRateHz;
    mixCos_ = 1.0;
    mixSin_ = 0.0;
    stepCos_ = std::cos(w);
    stepSin_ = std::sin(w);
    noiseRandom_.seed(setup_.seed ^ kNoiseSalt);
    // Uniform noise of [-1, 1) has a power of 1/3. Through the lowpass its
    // power is 1/3 * 2 * 1.0262 * cutoff / rate, spread over twice the
    // passband's noise width; in the bandwidth (N0 * B) that is
    // scale² * (2/3) * cutoff / rate, which is to be the tone's power over
    // the ratio.
    noiseScale_ = 0.0;
    if (c.noise) {
        const double noisePower = wantedRms * wantedRms / std::pow(10.0, c.snrDb / 10.0);
        noiseScale_ = std::sqrt(noisePower * 1.5 * kRateHz / cutoffHz);
    }

    // Static crashes: their RMS at the peak, behind the filter, is the set
    // level against the wanted tone.
    crashRandom_.seed(setup_.seed ^ kCrashSalt);
    crashScale_ = 0.0;
    crashEnvelope_ = 0.0;
    crashRising_ = false;
    untilCrash_ = 0;
    if (c.qrn) {
        const double filteredRms = std::sqrt(2.0 / 3.0 * kButterworth4NoiseWidth * cutoffHz / kRateHz);
        crashScale_ = wantedRms * fromDb(c.qrnLevelDb) / filteredRms;
        framesPerCrash_ = 60.0 * kRateHz / c.qrnPerMinute;
        untilCrash_ = int64_t(-std::log(1.0 - crashRandom_.uniform()) * framesPerCrash_) + 1;
    }
}

void BandStage::takeSetupByte(uint8_t value)
{
    if (bytesGathered_ < bytes_.size())
        bytes_[bytesGathered_] = value;
    ++bytesGathered_;
}

void BandStage::takeSwitch(uint8_t value)
{
    if (value == 0)
        rampDown();
    else if (bytesGathered_ == bytes_.size())
        start(decodeBandSetup(bytes_));
    bytesGathered_ = 0;
}

void BandStage::newFadeSwing()
{
    const BandConditions& c = setup_.conditions;
    fadeFromDb_ = fadeToDb_;
    // From full level down to about the set depth and back up again; each
    // swing lasts about half a period.
    fadeToDb_ = fadeDown_ ? -c.fadeDepthDb * fadeRandom_.between(0.85, 1.15) : 0.0;
    fadeDown_ = !fadeDown_;
    const double swingFrames = c.fadePeriodS * 0.5 * kRateHz * fadeRandom_.between(0.6, 1.4);
    fadeSwingTicks_ = std::max(1, int(swingFrames / kControlFrames));
    fadeTick_ = 0;
}

double BandStage::fadeDb()
{
    const double x = double(fadeTick_) / fadeSwingTicks_;
    const double db = fadeFromDb_ + (fadeToDb_ - fadeFromDb_) * (1.0 - std::cos(std::numbers::pi * x)) / 2.0;
    if (++fadeTick_ > fadeSwingTicks_)
        newFadeSwing();
    return db;
}

double BandStage::nextControlGain()
{
    const BandConditions& c = setup_.conditions;
    double g = 1.0;
    if (c.fading)
        g *= fromDb(fadeDb());
    if (c.flutter) {
        // Three tones of unit peak have an RMS of sqrt(3/2): scaled to an
        // RMS of one, and the mean square of the gain kept at one.
        double s = 0.0;
        for (int i = 0; i < 3; ++i) {
            s += std::sin(flutterPhase_[i]);
            flutterPhase_[i] = std::fmod(flutterPhase_[i] + flutterStep_[i], 2.0 * std::numbers::pi);
        }
        g *= (1.0 + kFlutterDepth * s * std::sqrt(2.0 / 3.0)) / std::sqrt(1.0 + kFlutterDepth * kFlutterDepth);
    }
    return g;
}

void BandStage::nextCrash()
{
    // A crash rises within a millisecond from wherever the last one has got
    // to, then dies away in 15 to 60 ms.
    crashPeak_ = crashRandom_.between(0.6, 1.0);
    crashRising_ = true;
    crashRise_ = std::max(0.0, crashPeak_ - crashEnvelope_) / double(kFramesPerMs);
    const double decayFrames = crashRandom_.between(15.0, 60.0) * kFramesPerMs;
    crashDecay_ = std::exp(-1.0 / decayFrames);
    untilCrash_ = int64_t(-std::log(1.0 - crashRandom_.uniform()) * framesPerCrash_) + 1;
}

void BandStage::rampDown()
{
    if (on_ && rampStep_ >= 0.0)
        rampStep_ = -1.0 / kRampFrames;
}

void BandStage::process(float* io, int frames)
{
    for (int done = 0; done < frames && on_;) {
        const int n = std::min(frames - done, kChunkFrames);
        processChunk(io + done, n);
        done += n;
    }
}

void BandStage::processChunk(float* io, int frames)
{
    // Switched on or off, the band comes and goes within kRampFrames: the
    // noise and the stations rise and fall, the wanted signal's gain moves
    // from and back to one.
    const bool ramping = rampStep_ != 0.0;
    if (ramping) {
        for (int i = 0; i < frames; ++i) {
            rampLevel_ = std::clamp(rampLevel_ + rampStep_, 0.0, 1.0);
            ramp_[size_t(i)] = float(rampLevel_);
        }
    }
    auto rampAt = [&](int i) { return ramping ? double(ramp_[size_t(i)]) : 1.0; };
    if (gainOn_) {
        for (int i = 0; i < frames; ++i) {
            if (untilControl_ == 0) {
                gainStep_ = (nextControlGain() - gain_) / kControlFrames;
                untilControl_ = kControlFrames;
            }
            io[i] = float(io[i] * (1.0 + (gain_ - 1.0) * rampAt(i)));
            gain_ += gainStep_;
            --untilControl_;
        }
    }
    if (filterOn_) {
        const bool crashes = setup_.conditions.qrn;
        for (int i = 0; i < frames; ++i) {
            const uint64_t r = noiseRandom_.next();
            double inI = noiseScale_ * (double(r >> 40) * 0x1.0p-23 - 1.0);
            double inQ = noiseScale_ * (double((r >> 16) & 0xFFFFFF) * 0x1.0p-23 - 1.0);
            if (crashes) {
                if (--untilCrash_ <= 0)
                    nextCrash();
                if (crashRising_) {
                    crashEnvelope_ += crashRise_;
                    if (crashEnvelope_ >= crashPeak_) {
                        crashEnvelope_ = crashPeak_;
                        crashRising_ = false;
                    }
                } else {
                    crashEnvelope_ *= crashDecay_;
                }
                if (crashEnvelope_ > 1e-4) {
                    const uint64_t v = crashRandom_.next();
                    const double e = crashScale_ * crashEnvelope_;
                    inI += e * (double(v >> 40) * 0x1.0p-23 - 1.0);
                    inQ += e * (double((v >> 16) & 0xFFFFFF) * 0x1.0p-23 - 1.0);
                }
            }
            const double bandI = lowI_[1].run(lowI_[0].run(inI));
            const double bandQ = lowQ_[1].run(lowQ_[0].run(inQ));
            io[i] = float(io[i] + (bandI * mixCos_ - bandQ * mixSin_) * rampAt(i));
            const double c = mixCos_ * stepCos_ - mixSin_ * stepSin_;
            mixSin_ = mixSin_ * stepCos_ + mixCos_ * stepSin_;
            mixCos_ = c;
        }
        // Rounding would let the phasor's length drift: pulled back to one.
        const double k = 1.5 - 0.5 * (mixCos_ * mixCos_ + mixSin_ * mixSin_);
        mixCos_ *= k;
        mixSin_ *= k;
    }
    if (qrm_) {
        if (ramping) {
            std::fill(scratch_.begin(), scratch_.begin() + frames, 0.0f);
            qrm_->addTo(scratch_.data(), frames);
            for (int i = 0; i < frames; ++i)
                io[i] += scratch_[size_t(i)] * ramp_[size_t(i)];
        } else {
            qrm_->addTo(io, frames);
        }
    }
    for (int i = 0; i < frames; ++i)
        io[i] = limit(io[i]);
    if (rampStep_ > 0.0 && rampLevel_ >= 1.0)
        rampStep_ = 0.0;
    else if (rampStep_ < 0.0 && rampLevel_ <= 0.0)
        stop();
}

float BandStage::limit(float x)
{
    const float a = std::fabs(x);
    if (a <= kLimiterThreshold)
        return x;
    constexpr float kRoom = 1.0f - kLimiterThreshold;
    return std::copysign(kLimiterThreshold + kRoom * std::tanh((a - kLimiterThreshold) / kRoom), x);
}
