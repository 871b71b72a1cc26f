#pragma once
// When a chip write was due and when it was applied.

#include "platform/audio/AudioFrames.h"
#include "platform/audio/ChipWrite.h"

#include <array>
#include <atomic>
#include <cstdint>

/// A chip write placed in the output stream.
struct ScheduledWrite {
    ChipWrite write;
    Frames dueAt;       ///< the frame of its time stamp (plus the sink's latency)
    Frames applyAt;     ///< dueAt, or later to keep the writes in their order
};

/// How late writes were applied, relative to their due frame. Written by the
/// thread that renders, readable from any thread (relaxed atomics: figures,
/// not synchronisation).
class WriteTimingStats {
public:
    /// Upper bounds (inclusive, in frames) of the lateness classes; a last
    /// class takes everything beyond.
    static constexpr std::array<int64_t, 8> kUpperFrames{0, 24, 48, 96, 240, 480, 960, 2400};
    static constexpr size_t kClasses = kUpperFrames.size() + 1;

    /// Rendering thread: one write applied `late` frames after its due frame.
    void record(Frames late)
    {
        int64_t n = late.count() < 0 ? 0 : late.count();
        size_t c = 0;
        while (c < kUpperFrames.size() && n > kUpperFrames[c])
            ++c;
        counts_[c].fetch_add(1, std::memory_order_relaxed);
        applied_.fetch_add(1, std::memory_order_relaxed);
        if (n > 0)
            late_.fetch_add(1, std::memory_order_relaxed);
        int64_t seen = maxLate_.load(std::memory_order_relaxed);
        while (n > seen && !maxLate_.compare_exchange_weak(seen, n, std::memory_order_relaxed)) {
        }
    }

    uint64_t applied() const { return applied_.load(std::memory_order_relaxed); }
    /// Writes applied at least one frame after their due frame.
    uint64_t late() const { return late_.load(std::memory_order_relaxed); }
    Frames maxLate() const { return Frames(maxLate_.load(std::memory_order_relaxed)); }
    uint64_t countInClass(size_t c) const { return counts_[c].load(std::memory_order_relaxed); }

private:
    std::array<std::atomic<uint64_t>, kClasses> counts_{};
    std::atomic<uint64_t> applied_{0};
    std::atomic<uint64_t> late_{0};
    std::atomic<int64_t> maxLate_{0};
};
