#pragma once
// The band between the sound hardware and the ear: what a receiver makes of
// the wanted signal on a real band. It works on the chips' mix, frame by
// frame, in this order:
//
// - fading (QSB) and flutter change the wanted signal's gain. The fading
//   swings smoothly (raised-cosine arcs in dB) between full level and the
//   set depth, each swing lasting about half the set period; flutter is a
//   fast wobble of a few to 30 Hz made of three slowly beating tones. Both
//   are computed every kControlFrames frames and the gain runs in straight
//   lines between, so it never jumps;
// - noise is added: white noise through the receiver's filter, a fourth-order
//   Butterworth passband of the set bandwidth centred on the tone (built as
//   a lowpass of half the bandwidth on two noises in quadrature, mixed up to
//   the tone). Its level is set as the ratio of the wanted tone's power to
//   the noise's in that bandwidth. Static crashes (QRN) go through the same
//   filter: bursts that rise within a millisecond and die away in tens of
//   milliseconds, arriving at random at the set rate;
// - other stations (QRM) are added unfaded and unfiltered, as another signal
//   in the passband;
// - a soft limiter keeps every frame below full scale: it leaves everything
//   up to kLimiterThreshold untouched and bends what lies above smoothly
//   towards 1.0, which it never reaches. The wanted signal itself (peaks of
//   at most half full scale) never comes near it; only loud noise, crashes
//   and stations do.
//
// All randomness comes from the setup's seed, a generator of its own for each
// effect, so the same seed gives the same samples whatever else is switched
// on, and however the stream is cut into blocks.
//
// Rendering thread only. process() neither allocates, locks nor waits, nor
// does start() when the other stations come from a QrmSupply (the real-time
// sink builds them on the GUI thread, ahead of the switch).

#include "platform/audio/BandSetup.h"
#include "platform/audio/QrmStations.h"

#include <array>
#include <cstdint>
#include <memory>

/// Builds the other stations of a band setup where allocating is allowed,
/// for a stage that runs on the audio thread.
class QrmSupply {
public:
    virtual ~QrmSupply() = default;
    /// Rendering thread: the stations built for the setup now switched on,
    /// or nullptr when none are ready.
    virtual QrmStations* take() = 0;
    /// Rendering thread: stations no longer played, freed by the supplier.
    virtual void retire(QrmStations* stations) = 0;
};

/// The other stations a setup asks for, built now (allocates), or nothing
/// when it asks for none.
std::unique_ptr<QrmStations> makeQrmStations(const BandSetup& setup);

class BandStage {
public:
    /// Frames between two computations of the fading and flutter gain.
    static constexpr int kControlFrames = 32;
    /// Switched on and off, the band comes and goes within this (10 ms).
    static constexpr int kRampFrames = 480;
    /// The limiter leaves every frame up to this level untouched.
    static constexpr float kLimiterThreshold = 0.9f;
    /// The largest change of the fading gain from one frame to the next at
    /// the deepest and fastest fading the settings allow: far below what is
    /// heard as a click (a step of 1 % of full scale would be).
    static constexpr float kMaxFadeStepPerFrame = 1.0e-3f;
    /// The flutter's gain moves by this much around its mean (relative).
    static constexpr double kFlutterDepth = 0.35;

    BandStage() = default;
    ~BandStage() { releaseQrm(); }
    BandStage(const BandStage&) = delete;
    BandStage& operator=(const BandStage&) = delete;

    /// Switches the stage on with `setup`, everything from its beginning.
    void start(const BandSetup& setup);
    /// Off at once.
    void stop()
    {
        on_ = false;
        rampStep_ = 0.0;
        releaseQrm();
    }
    /// Off after kRampFrames, the band fading out (as a run's end switches it).
    void rampDown();
    bool on() const { return on_; }

    /// The byte protocol of the write stream: a byte of a setup, and the
    /// switch (on only with a whole setup gathered; the bytes go either way).
    void takeSetupByte(uint8_t value);
    void takeSwitch(uint8_t value);

    /// Where the other stations come from; without one the stage builds
    /// them itself when it starts.
    void setQrmSupply(QrmSupply* supply) { qrmSupply_ = supply; }

    /// Works on `frames` frames of the chips' mix in place. Only while on
    /// (fading out included).
    void process(float* io, int frames);

    /// The soft limiter on one frame.
    static float limit(float x);

private:
    struct Random {
        uint64_t state = 1;
        void seed(uint64_t s);
        uint64_t next();
        /// Uniform in [0, 1).
        double uniform() { return double(next() >> 11) * 0x1.0p-53; }
        /// Uniform in [lo, hi).
        double between(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    };
    struct Biquad {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double z1 = 0, z2 = 0;
        void lowpass(double cutoffHz, double q);
        double run(double x)
        {
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };

    /// The wanted signal's gain at the next control point.
    double nextControlGain();
    double fadeDb();
    void newFadeSwing();
    void nextCrash();
    void releaseQrm();
    void processChunk(float* io, int frames);

    static constexpr int kChunkFrames = 1024;

    bool on_ = false;
    BandSetup setup_;
    // Fading in after the start, fading out after the switch off.
    double rampLevel_ = 1.0;
    double rampStep_ = 0.0;
    std::array<float, kChunkFrames> ramp_{};
    std::array<float, kChunkFrames> scratch_{};
    BandSetupBytes bytes_{};
    size_t bytesGathered_ = 0;

    // Gain of the wanted signal: a straight line from one control point to
    // the next.
    bool gainOn_ = false;
    double gain_ = 1.0;
    double gainStep_ = 0.0;
    int untilControl_ = 0;

    // Fading: the swing running, from one level to the other (dB).
    Random fadeRandom_;
    double fadeFromDb_ = 0.0;
    double fadeToDb_ = 0.0;
    int fadeSwingTicks_ = 1;
    int fadeTick_ = 0;
    bool fadeDown_ = true;

    // Flutter: three tones, their phases and steps per control point.
    Random flutterRandom_;
    double flutterPhase_[3] = {0, 0, 0};
    double flutterStep_[3] = {0, 0, 0};

    // The receiver's filter and what feeds it.
    bool filterOn_ = false;
    Random noiseRandom_;
    double noiseScale_ = 0.0;   // of each quadrature noise, before the filter
    Biquad lowI_[2], lowQ_[2];
    double mixCos_ = 1.0, mixSin_ = 0.0;     // the phasor at the tone
    double stepCos_ = 1.0, stepSin_ = 0.0;

    // Static crashes: the burst running and when the next comes.
    Random crashRandom_;
    double crashScale_ = 0.0;    // before the filter, at a crash's peak
    int64_t untilCrash_ = 0;     // frames to the next crash
    double crashEnvelope_ = 0.0;
    double crashRise_ = 0.0;     // per frame while rising, until crashPeak_
    double crashPeak_ = 0.0;
    double crashDecay_ = 1.0;    // per frame once risen
    bool crashRising_ = false;
    double framesPerCrash_ = 0.0;

    QrmSupply* qrmSupply_ = nullptr;
    std::unique_ptr<QrmStations> ownQrm_;
    QrmStations* qrm_ = nullptr;
};
