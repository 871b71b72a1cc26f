#include "platform/audio/RealtimeAudio.h"

#include <algorithm>
#include <cmath>

namespace {

// The map follows the device slowly (over about 64 buffers), so that the
// jitter of the callback times does not move the sound; a jump larger than
// this is taken once several callbacks show it, or at once after the device
// ran dry.
constexpr double kMapSmoothing = 1.0 / 64.0;
constexpr double kMapJumpFrames = 5.0 * kFramesPerMs;
constexpr int kCallbacksToJump = 4;
constexpr double kJumpAfterMs = 100.0;
constexpr double kMapPullFrames = 0.5 * kFramesPerMs;
// The fastest sample clock the map follows without a jump, whatever the
// buffer size: large buffers come seldom, so each may pull further.
constexpr double kMapFollowsPpm = 300.0;

// When the measured lead asks for more look-ahead, it grows by this much more
// than asked, so that the jitter of later callbacks does not make it creep.
constexpr double kGrowthHeadroomMs = 2.0;

// The look-ahead comes down in a silence to what the callbacks of the last
// two spans of this length needed, when that is this much less.
constexpr double kLeadSpanMs = 2000.0;
constexpr double kLowerByAtLeastMs = 10.0;

} // namespace

RealtimeAudio::RealtimeAudio(double minLatencyMs, size_t queueCapacity)
    : queue_(queueCapacity), minLatencyMs_(minLatencyMs), latencyMs_(minLatencyMs)
{
    renderer_.setQrmSupply(&qrm_);
}

void RealtimeAudio::PreparedQrm::prepare(const ChipWrite& write)
{
    // Stations the audio thread no longer plays are freed here.
    while (QrmStations* const* done = retired_.front()) {
        QrmStations* gone = *done;
        retired_.pop();
        std::erase_if(built_, [gone](const std::unique_ptr<QrmStations>& q) { return q.get() == gone; });
    }
    if (!AudioRenderer::isBandPort(write.port))
        return;
    band_.record(write);
    if (write.port != ChipPort::RenderBand || !band_.on())
        return;
    std::unique_ptr<QrmStations> stations = makeQrmStations(decodeBandSetup(band_.setupBytes()));
    if (stations && ready_.push(stations.get()))
        built_.push_back(std::move(stations));
}

QrmStations* RealtimeAudio::PreparedQrm::take()
{
    QrmStations* const* next = ready_.front();
    if (!next)
        return nullptr;
    QrmStations* stations = *next;
    ready_.pop();
    return stations;
}

void RealtimeAudio::PreparedQrm::retire(QrmStations* stations)
{
    // Full only if the GUI thread wrote nothing for eight runs; then the
    // stations stay until the sink goes.
    retired_.push(stations);
}

void RealtimeAudio::submit(const ChipWrite& write)
{
    qrm_.prepare(write);
    if (!queue_.push(write))
        dropped_.fetch_add(1, std::memory_order_relaxed);
}

void RealtimeAudio::takeMap(double estimate)
{
    if (mapped_)
        mapResets_.fetch_add(1, std::memory_order_relaxed);
    frameAtZero_ = estimate;
    mapped_ = true;
    offCallbacks_ = 0;
}

void RealtimeAudio::measureLead(int frames, double nowMs)
{
    // Heard time of the last frame of this buffer, by the map.
    double heardEndMs = (double(renderer_.cursor().count() + frames) - frameAtZero_) / double(kFramesPerMs);
    double lead = heardEndMs - nowMs;
    if (lead > measuredLeadMs_.load(std::memory_order_relaxed) && lead < 2000.0)
        measuredLeadMs_.store(lead, std::memory_order_relaxed);
    if (lead < 2000.0) {
        if (leadSpanStartMs_ < 0.0 || nowMs < leadSpanStartMs_ || nowMs - leadSpanStartMs_ >= kLeadSpanMs) {
            earlierLeadMs_ = recentLeadMs_;
            recentLeadMs_ = lead;
            leadSpanStartMs_ = nowMs;
        }
        recentLeadMs_ = std::max(recentLeadMs_, lead);
    }
    const double needed = lead + AudioRenderer::kLookahead.ms() + kLateTickToleranceMs;
    if (lead < 2000.0 && needed > latencyMs_.load(std::memory_order_relaxed))
        latencyMs_.store(std::ceil(needed + kGrowthHeadroomMs), std::memory_order_relaxed);
}

void RealtimeAudio::lowerToRecentLead()
{
    // Only the callbacks of the last two spans count, and only a clear
    // excess is given up, so that the jitter of a steady device never moves
    // the look-ahead.
    const double recent = std::max(recentLeadMs_, earlierLeadMs_);
    const double wanted = std::max(
        minLatencyMs_, std::ceil(recent + AudioRenderer::kLookahead.ms() + kLateTickToleranceMs + kGrowthHeadroomMs));
    if (wanted < latencyMs_.load(std::memory_order_relaxed) - kLowerByAtLeastMs)
        latencyMs_.store(wanted, std::memory_order_relaxed);
}

void RealtimeAudio::renderCallback(float* out, int frames, double nowMs, double outputDelayMs,
                                   bool underflow)
{
    callbacks_.fetch_add(1, std::memory_order_relaxed);
    framesPerCallback_.store(frames, std::memory_order_relaxed);
    if (underflow)
        underruns_.fetch_add(1, std::memory_order_relaxed);

    double heardAtMs = nowMs + outputDelayMs;
    double estimate = double(renderer_.cursor().count()) - heardAtMs * double(kFramesPerMs);
    if (!mapped_ || (underflow && std::fabs(estimate - frameAtZero_) > kMapJumpFrames)) {
        takeMap(estimate);
    } else if (std::fabs(estimate - frameAtZero_) > kMapJumpFrames) {
        // One callback far off the map is that callback's own lateness (a
        // busy machine, a driver catching up after a late wake), not the
        // device's clock, and is ignored. A jump that a few callbacks in a
        // row agree on for a tenth of a second is the device's: the map takes it.
        if (offCallbacks_ > 0 && std::fabs(estimate - offEstimate_) <= kMapJumpFrames) {
            ++offCallbacks_;
        } else {
            offCallbacks_ = 1;
            offSinceMs_ = nowMs;
        }
        offEstimate_ = estimate;
        if (offCallbacks_ >= kCallbacksToJump && nowMs - offSinceMs_ >= kJumpAfterMs)
            takeMap(estimate);
    } else {
        offCallbacks_ = 0;
        // A late callback pulls the map by no more than a drifting sample
        // clock ever needs, so that it moves no edge by more than a fraction
        // of a frame (a few frames with the largest buffers).
        const double pull = std::max(kMapPullFrames, double(frames) * kMapFollowsPpm * 1e-6 / kMapSmoothing);
        frameAtZero_ += std::clamp(estimate - frameAtZero_, -pull, pull) * kMapSmoothing;
    }
    measureLead(frames, nowMs);

    int64_t delay = delayFrames_.load(std::memory_order_relaxed);
    // A second of silence has been heard since the last write, nothing
    // sounds and no write waits. The delay of late writes goes back now,
    // whole, rather than when the next write comes, and a look-ahead that a
    // device's hiccup raised (callbacks that told a stale time, as JACK's do
    // for a while after the server was frozen) comes down to what the
    // device's recent callbacks need: the look-ahead in use is its base again
    // while the silence lasts. The next write is due no earlier than that
    // look-ahead after it is made, so the silence heard still lasts at least
    // that second.
    if (renderer_.keyedOff() && queue_.front() == nullptr
        && (!anyDue_ || renderer_.cursor() - lastDue_ > kGiveBackSilence)) {
        delay = 0;
        lowerToRecentLead();
    }

    // One whole-frame offset per buffer: writes a millisecond apart stay
    // exactly 48 frames apart.
    const int64_t offset
        = std::llround(frameAtZero_ + latencyMs_.load(std::memory_order_relaxed) * double(kFramesPerMs));

    const Frames horizon = renderer_.horizon(frames);
    while (const ChipWrite* w = queue_.front()) {
        // The earliest frame this write can still be placed at exactly.
        const Frames earliest = renderer_.earliest(w->port);
        Frames due;
        int64_t newDelay = delay;
        if (w->immediate) {
            due = earliest;
        } else {
            due = Frames(offset + w->stampMs * kFramesPerMs + delay);
            // A long silence gives back the delay of earlier late writes.
            if (delay > 0 && anyDue_ && due - lastDue_ > kGiveBackSilence && renderer_.keyedOff()) {
                int64_t back = std::min(delay, (due - lastDue_ - kGiveBackSilence).count());
                newDelay -= back;
                due = due - Frames(back);
            }
            if (due < earliest) {
                newDelay += (earliest - due).count();
                due = earliest;
            }
        }
        if (due >= horizon || !renderer_.schedule(*w, due))
            break;
        if (!w->immediate) {
            if (newDelay > delay)
                lateWrites_.fetch_add(1, std::memory_order_relaxed);
            delay = newDelay;
            lastDue_ = due;
            anyDue_ = true;
        }
        queue_.pop();
    }
    delayFrames_.store(delay, std::memory_order_relaxed);
    renderer_.render(out, frames);
}
