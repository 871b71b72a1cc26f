#pragma once
// The keyed run: the duration of every key-up and key-down interval of one
// period of send mode, in milliseconds, in the order they were keyed.
//
// Entry 0 is the key-up time before the first mark (always 0: the ticks only
// start at the first key-down); odd entries are marks, even entries gaps. The
// last two entries are both the final interval (the end button records it,
// then the last pass of the sampling loop once more), so the oscillogram and
// the playback use the entries up to the last-but-one.

#include <cstddef>
#include <cstdint>
#include <vector>

class KeyedRun {
public:
    /// The most entries the run holds.
    static constexpr size_t kMaxEntries = 16380;
    /// Room reserved when the window is created.
    static constexpr size_t kReservedEntries = 16000;
    /// Transitions are recorded until the run holds this many entries; the
    /// last two places are kept for the final interval, so that a full run
    /// still ends on a mark followed by the final gap twice.
    static constexpr size_t kTransitionEntries = kMaxEntries - 2;

    KeyedRun() { entries_.reserve(kReservedEntries); }

    void clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    int32_t operator[](size_t index) const { return entries_[index]; }
    const std::vector<int32_t>& entries() const { return entries_; }

    /// Whether no further transition is recorded (the final interval still is).
    bool transitionsFull() const { return entries_.size() >= kTransitionEntries; }

    /// Records an interval that ended at a transition of the key. False, and
    /// nothing recorded, once the run is full.
    bool recordTransition(int32_t durationMs)
    {
        if (transitionsFull())
            return false;
        entries_.push_back(durationMs);
        return true;
    }

    /// Records the final interval (the end button and the last pass).
    void recordFinal(int32_t durationMs)
    {
        if (entries_.size() < kMaxEntries)
            entries_.push_back(durationMs);
    }

private:
    std::vector<int32_t> entries_;
};
