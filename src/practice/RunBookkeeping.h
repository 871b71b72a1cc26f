#pragma once
// The bookkeeping of a practice run, done after every hand-over for the
// character whose keying has just completed: counts, elapsed time, set and
// achieved speed, the automatic speed variation, the read-along line and the
// check log.

#include "engine/MorseTable.h"
#include "engine/SequencerState.h"
#include "practice/CheckLogBuffer.h"

#include <cstdint>
#include <string>

/// Where the bookkeeping shows its figures (the group box " Info " of the
/// window; nothing in quillbox-cli).
class RunDisplay {
public:
    virtual ~RunDisplay() = default;
    virtual void showCharacterCount(int32_t) {}
    virtual void showGroupCount(int16_t) {}
    virtual void showSeconds(int32_t) {}
    /// The achieved speed, already in the shown unit.
    virtual void showAchievedSpeed(int32_t) {}
    /// The set speed, already in the shown unit.
    virtual void showSetSpeed(int32_t) {}
    /// The text of the read-along display.
    virtual void showReadAlong(const std::string&) {}
};

/// The speed variation: off, once up to the target, or a continuous triangle.
enum class SpeedVariation : uint8_t { Off, Once, Continuous };

/// When the read-along display follows the line.
enum class ReadAlongMode : uint8_t { Off, EachCharacter, AfterEachWord };

class RunBookkeeping {
public:
    static constexpr size_t kReadAlongKeep = 40;

    RunBookkeeping(SequencerState& state, const MorseTables& tables, CheckLogBuffer& log, RunDisplay& display)
        : state_(state), tables_(tables), log_(log), display_(display) {}

    /// Start of a run: counts, the last character and the read-along line
    /// start afresh.
    void startRun();

    /// Accounts lastChar and makes the slot's character the new lastChar.
    /// `nowDays` is the run clock (monotonic, in days), `baseBpm` the present
    /// value of the speed control.
    void AccountSentCharacter(double nowDays, int16_t baseBpm);

    /// Shows the group count (the end of a run).
    void showGroupCount() { display_.showGroupCount(groupCount); }

    /// Seconds of the elapsed time, rounded as the window shows them.
    static int32_t SecondsOf(double elapsedDays);
    /// The achieved speed for `characters` counted in `elapsedDays`.
    static int32_t AchievedSpeed(int32_t characters, double elapsedDays, bool wpm);
    /// The set speed in the shown unit.
    static int32_t ShownSpeed(int32_t bpm, bool wpm) { return wpm ? (bpm * 10 + 25) / 50 : bpm; }

    /// The speed the variation sets at `seconds` into the run: once rises
    /// from `base` to the target within one interval and stays (a target at
    /// or below the base changes nothing, which gives `current`); continuous
    /// is a triangle between base and target with a half-period of one
    /// interval.
    static int16_t VariedSpeed(SpeedVariation mode, int32_t seconds, int16_t base, int16_t target,
                               int16_t intervalSec, int16_t current);

    int32_t characterCount = 0;
    int16_t groupCount = 0;
    uint8_t lastChar = 0;
    std::string ReadAlongLine;
    /// Elapsed run time in days, as last computed.
    double elapsed = 0.0;

    SpeedVariation variation = SpeedVariation::Off;
    int16_t variationTargetBpm = 200;
    int16_t variationIntervalSec = 60;
    ReadAlongMode readAlong = ReadAlongMode::Off;
    bool wpmMode = false;

private:
    int32_t updateSeconds(double nowDays);
    void applyVariation(double nowDays, int16_t baseBpm);

    SequencerState& state_;
    const MorseTables& tables_;
    CheckLogBuffer& log_;
    RunDisplay& display_;
};

/// The read-along display's text for the mode chosen with ckbMitlesen: the
/// line (each character), empty (after each word), or the "disabled" notice.
std::string ReadAlongDisabledText(bool englishUi);
