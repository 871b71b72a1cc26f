#pragma once
// The learner's fist, measured: every mark and gap of a keyed run classed as
// the decoder classes it and put in units of the sender's own unit as
// measured at that moment (the mean of a dot and an element gap), so a run
// keyed at a drifting speed still shows its proportions. Per kind: the count,
// the mean, the spread and a histogram, against the ideal lengths; and the
// dash:dot ratio, the weighting and the speed over the run.

#include "engine/ElementTiming.h"
#include "keying/RhythmTracker.h"

#include <array>
#include <cstdint>
#include <vector>

/// The lengths a fist aims at, in units (dot + element gap = 2 units).
struct FistIdeal {
    double dot = 1, dash = 3, element = 1, character = 3, word = 7;

    /// The lengths the machine keys with `timing` (the rhythm settings).
    static FistIdeal FromTiming(const ElementTiming& timing);
};

enum class FistKind : uint8_t { Dot, Dash, ElementGap, CharacterGap, WordGap };
inline constexpr size_t kFistKinds = 5;

/// What a piece of advice is about; the window words it in its language.
enum class FistTopic : uint8_t {
    CharacterGapsShort, CharacterGapsLong, WordGapsShort, WordGapsLong,
    DashesShort, DashesLong, WeightingHeavy, WeightingLight, Uneven, CloseToIdeal,
};

struct FistAdvice {
    FistTopic topic;
    double value = 0;   ///< what was measured (units, or percent)
    double ideal = 0;   ///< what to aim for
    FistKind kind = FistKind::Dot;   ///< for Uneven: the kind that varies most
};

class FistStatistics {
public:
    /// Histogram bins of a quarter unit, from 0 to 10 units (longer ones
    /// fall in the last bin).
    static constexpr double kBinUnits = 0.25;
    static constexpr size_t kBins = 40;

    struct Kind {
        int32_t count = 0;
        double meanUnits = 0;
        double spreadUnits = 0;   ///< standard deviation
        std::array<int32_t, kBins> histogram{};
        /// The spread as a share of the mean (0 without a mean).
        double relativeSpread() const { return meanUnits > 0 ? spreadUnits / meanUnits : 0; }
    };

    struct SpeedPoint {
        double atSeconds = 0;   ///< from the first key-down
        double wpm = 0;
    };

    /// Measures marks (positive ms) and gaps (negative ms) in keyed order.
    static FistStatistics Measure(const std::vector<int32_t>& intervals, const FistIdeal& ideal = {});
    /// The marks and gaps of a keyed run's entries: entry 0 left out, and
    /// the repeated final interval once send mode has `ended`.
    static std::vector<int32_t> IntervalsOfKeyedRun(const std::vector<int32_t>& entries, bool ended = true);

    const Kind& kind(FistKind k) const { return kinds_[size_t(k)]; }
    const FistIdeal& ideal() const { return ideal_; }
    double idealUnits(FistKind k) const;
    /// Nothing was keyed that could be measured (no dot and no dash).
    bool empty() const { return kind(FistKind::Dot).count + kind(FistKind::Dash).count == 0; }

    /// Mean dash over mean dot (0 without both).
    double dashDotRatio() const;
    /// The share of a dot period that is tone, in percent (50 is standard).
    double weightingPercent() const;
    /// The speed after every character, and over the whole run.
    const std::vector<SpeedPoint>& speedOverRun() const { return speeds_; }
    double meanWpm() const { return meanWpm_; }

    /// The largest faults of the fist against the ideal, the largest first,
    /// at most `most`; CloseToIdeal alone when there are none.
    std::vector<FistAdvice> advice(size_t most = 3) const;

private:
    std::array<Kind, kFistKinds> kinds_{};
    FistIdeal ideal_;
    std::vector<SpeedPoint> speeds_;
    double meanWpm_ = 0;
};
