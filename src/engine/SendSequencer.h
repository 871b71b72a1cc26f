#pragma once
// The send sequencer: keys the characters producers hand it, one element per
// tick of ftmTimer, and re-programs the timer at every element so that the
// next tick comes exactly when the element ends.

#include "engine/ElementTiming.h"
#include "engine/FTimer.h"
#include "engine/MorseTable.h"
#include "engine/SequencerState.h"
#include "engine/ToneOutput.h"

#include <string_view>

/// What the sequencer needs from the window that owns it.
class SequencerHost {
public:
    virtual ~SequencerHost() = default;
    /// Recomputes ElementTiming from the speed and the rhythm controls
    /// (and shows the stretched spacing on them).
    virtual void RecomputeTiming() = 0;
    /// The value of the tone spin, copied to toneHz at every tick.
    virtual int16_t toneSpinValue() const = 0;
    /// Ends a run: stops the sequencer (FinishSequencer) and unlocks the window.
    virtual void FinishRun() = 0;
    /// Accounts the character whose keying has just completed.
    virtual void AccountSentCharacter() = 0;
    /// The window is closing during a run: enable the page tabs again and ask
    /// the application to terminate.
    virtual void QuitDuringRun() = 0;
};

/// A host with fixed settings, for producers without a window
/// (quillbox-cli, tests): the rhythm and tone live in plain fields.
class FixedSettingsHost : public SequencerHost {
public:
    FixedSettingsHost(SequencerState& state, ElementTiming& timing)
        : state_(state), timing_(timing) {}
    void RecomputeTiming() override { ::RecomputeTiming(state_.speedBpm, rhythm, timing_); }
    int16_t toneSpinValue() const override { return toneHz; }
    void FinishRun() override;
    void AccountSentCharacter() override { ++accounted; }
    /// Nothing to close without a window.
    void QuitDuringRun() override {}

    /// Set once the sequencer exists.
    class SendSequencer* sequencer = nullptr;
    RhythmSettings rhythm;
    int16_t toneHz = 666;
    int accounted = 0;

private:
    SequencerState& state_;
    ElementTiming& timing_;
};

class SendSequencer {
public:
    /// Interval written when a practice run starts, and for the listen
    /// buttons and the farewell.
    static constexpr uint16_t kRunStartIntervalMs = 50;
    static constexpr uint16_t kListenStartIntervalMs = 80;

    SendSequencer(SequencerState& state, const ElementTiming& timing, const MorseTables& tables,
                  ToneOutput& tone, TFTimer& ftmTimer, TimerService& timers, SequencerHost& host);

    /// The OnTimer handler of ftmTimer.
    void ftmTimerTimer();

    /// Pumps messages until the slot is free again (false) or the producer
    /// must end its run because of Stop or closing (true).
    bool WaitForHandOver();

    /// Producer start, after speed, timing and tone output are prepared:
    /// resets the keying state, arms the start signal KA or drops what is
    /// left of one a stopped run began, and enables ftmTimer with the first
    /// interval.
    void StartProducer(uint16_t firstIntervalMs, bool withStartSignal);

    /// One character of a producer: waits for the hand-over and writes the
    /// slot. Returns true when the run must be abandoned.
    bool SendChar(uint8_t code);

    /// What FinishRun does to the sequencer: timer off, between characters,
    /// no more characters accepted.
    void FinishSequencer();

    /// Stop's part in the sequencer during a run: request the stop, and drop
    /// a character that was loaded but not begun. Returns whether the
    /// character was dropped (the run then also forgets its last character).
    bool RequestStop();

    /// Pause after the current character (pumps until betweenChars).
    void Pause();
    /// Continue: the next element starts one Interval later.
    void Resume();

    /// Keys `text` from start to end and returns when its last character has
    /// been keyed completely (the end of a practice run: the last character
    /// is waited for twice). Timing and tone output must be prepared.
    /// Returns false when stopped or closed.
    bool KeyText(std::string_view text, bool withStartSignal = false,
                 uint16_t firstIntervalMs = kListenStartIntervalMs);

private:
    /// Writes a duration to the timer: its low 16 bits in the original,
    /// here the full length (longer silences are waited in 65535 ms parts;
    /// zero or negative durations become the timer's minimum).
    void setIntervalFor(int32_t durationMs);

    SequencerState& s_;
    const ElementTiming& timing_;
    const MorseTables& tables_;
    ToneOutput& tone_;
    TFTimer& timer_;
    TimerService& timers_;
    SequencerHost& host_;
};
