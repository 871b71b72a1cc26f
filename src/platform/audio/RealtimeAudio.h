#pragma once
// The heart of the real-time sink: the GUI thread's chip writes cross to the
// audio thread through a lock-free queue and are played a look-ahead after
// their time stamps.
//
// The audio device calls renderCallback() for every buffer. It tells where on
// the monotonic clock that buffer will be heard; from it the sink keeps a
// smoothed map from clock time to stream frames, so that the device's own
// sample clock, which drifts against the system clock, is followed and the
// timing holds for hours.
//
// The look-ahead follows the delay the stream really has. Host APIs misreport
// it (JACK through PortAudio reports one period too little), so every
// callback measures its own lead: how long after the callback the last frame
// it renders is heard. The look-ahead is that lead, plus the renderer's own
// look-ahead, plus what a late GUI thread may need (kLateTickToleranceMs:
// ticks later than that are re-based by the timer service instead). While
// sound goes on it only grows, in steps with some headroom, so that jitter
// does not move the sound; in a silence of a second it comes down again when
// the device's recent callbacks need clearly less (after a hiccup of the
// device).
//
// A write that nevertheless arrives after its frame has been rendered is not
// played at once: that would shorten the element it ends and merge it with
// the next. The sink delays the rest of the timeline by the lateness instead,
// so every later element keeps its exact duration, and gives the delay back
// in the next silence longer than a second (between two runs nobody hears a
// silence that is shorter by a few milliseconds).
//
// Writes marked immediate (send mode's sidetone) are played at the earliest
// frame the renderer can still place exactly.
//
// The band stage's other stations are built here on the GUI thread, when the
// write that switches the band on is submitted, and cross ahead of it; the
// audio thread hands them back when the band goes off and the GUI thread
// frees them at a later submit.

#include "platform/audio/AudioRenderer.h"
#include "platform/audio/BandSetup.h"
#include "platform/audio/BandStage.h"
#include "platform/audio/ChipWrite.h"
#include "platform/audio/SpscQueue.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

class RealtimeAudio final : public SoundSink {
public:
    /// How late a GUI thread's tick may be and still be played at its time
    /// stamp; the timer service re-bases later ticks (see LateTickRule).
    static constexpr double kLateTickToleranceMs = 20.0;
    /// A silence at least this long gives back the delay of late writes.
    static constexpr Frames kGiveBackSilence{kOutputRateHz};

    /// The least look-ahead for a device that reports `reportedLatencyMs`
    /// (host APIs report too little; measurement raises it from there).
    static double minLatencyFor(double reportedLatencyMs)
    {
        return std::ceil(reportedLatencyMs + AudioRenderer::kLookahead.ms() + kLateTickToleranceMs);
    }

    /// `minLatencyMs`: the least look-ahead from a write's time stamp to the
    /// moment it is heard (from the delay the device reports); measurement
    /// can only raise it.
    explicit RealtimeAudio(double minLatencyMs, size_t queueCapacity = 32768);
    RealtimeAudio(const RealtimeAudio&) = delete;
    RealtimeAudio& operator=(const RealtimeAudio&) = delete;

    /// GUI thread. A write that finds the queue full is dropped and counted.
    void submit(const ChipWrite& write) override;

    /// Audio thread: fills `out` with the next `frames` frames. `nowMs` is the
    /// monotonic clock now; the first frame of `out` is heard `outputDelayMs`
    /// later. `underflow`: the device reports that it ran dry before this
    /// buffer. No allocation, lock, wait or I/O.
    void renderCallback(float* out, int frames, double nowMs, double outputDelayMs, bool underflow);

    // Figures, readable from any thread.
    /// The base look-ahead: from a write's time stamp to the moment it is heard.
    double latencyMs() const { return latencyMs_.load(std::memory_order_relaxed); }
    /// The largest lead of a callback measured so far: from the callback to
    /// the moment its last frame is heard.
    double measuredLeadMs() const { return measuredLeadMs_.load(std::memory_order_relaxed); }
    /// The delay of late writes not yet given back.
    double delayMs() const { return double(delayFrames_.load(std::memory_order_relaxed)) / kFramesPerMs; }
    /// The look-ahead in use now: the base plus the delay of late writes.
    double lookaheadInUseMs() const { return latencyMs() + delayMs(); }
    /// Writes that arrived after their frame had been rendered.
    uint64_t lateWrites() const { return lateWrites_.load(std::memory_order_relaxed); }
    /// Frames per callback, the last one seen (0 before the first).
    int framesPerCallback() const { return framesPerCallback_.load(std::memory_order_relaxed); }
    uint64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }
    uint64_t droppedWrites() const { return dropped_.load(std::memory_order_relaxed); }
    /// How often the clock-to-frame map had to jump (start, or a device hiccup).
    uint64_t mapResets() const { return mapResets_.load(std::memory_order_relaxed); }
    uint64_t callbacks() const { return callbacks_.load(std::memory_order_relaxed); }
    const WriteTimingStats& timing() const { return renderer_.timing(); }

private:
    // The other stations of the band, built on the GUI thread.
    class PreparedQrm final : public QrmSupply {
    public:
        /// GUI thread: follows the band writes; builds the stations when a
        /// write switches the band on, before that write is queued.
        void prepare(const ChipWrite& write);
        QrmStations* take() override;
        void retire(QrmStations* stations) override;

    private:
        BandWriteState band_;
        std::vector<std::unique_ptr<QrmStations>> built_;   // GUI thread
        SpscQueue<QrmStations*> ready_{8};     // GUI thread to audio thread
        SpscQueue<QrmStations*> retired_{8};   // audio thread to GUI thread
    };

    void measureLead(int frames, double nowMs);
    void lowerToRecentLead();
    void takeMap(double estimate);

    SpscQueue<ChipWrite> queue_;
    PreparedQrm qrm_;            // before the renderer, which plays its stations
    AudioRenderer renderer_;     // audio thread only, once the device runs

    // Audio thread: the frame heard at monotonic time 0, smoothed.
    double frameAtZero_ = 0.0;
    bool mapped_ = false;
    int offCallbacks_ = 0;       // callbacks in a row that put the map elsewhere
    double offEstimate_ = 0.0;   // where the last of them put it
    double offSinceMs_ = 0.0;    // when the first of them came
    Frames lastDue_{0};          // the frame of the last write placed by its stamp
    bool anyDue_ = false;
    const double minLatencyMs_;
    // The largest lead of the callbacks in the span now running and in the
    // one before it (spans of kLeadSpanMs on the callbacks' clock).
    double recentLeadMs_ = 0.0;
    double earlierLeadMs_ = 0.0;
    double leadSpanStartMs_ = -1.0;

    std::atomic<double> latencyMs_;
    std::atomic<double> measuredLeadMs_{0.0};
    std::atomic<int64_t> delayFrames_{0};
    std::atomic<int> framesPerCallback_{0};
    std::atomic<uint64_t> lateWrites_{0};
    std::atomic<uint64_t> underruns_{0};
    std::atomic<uint64_t> dropped_{0};
    std::atomic<uint64_t> mapResets_{0};
    std::atomic<uint64_t> callbacks_{0};
};
