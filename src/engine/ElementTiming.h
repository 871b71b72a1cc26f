#pragma once
// From speed and rhythm to the millisecond durations of every element.
//
// All arithmetic is signed 32-bit with division truncating toward zero,
// products formed before dividing, in the order written, so that the results
// match the timing tables to the millisecond.

#include <cstdint>

/// Durations in milliseconds of one keyed element and the gaps around it.
struct ElementTiming {
    int32_t unitMs = 0;        ///< one dot unit
    int32_t ratioPercent = 0;  ///< share of a dot period (dot + element gap) that is tone
    int32_t dotMs = 0;         ///< tone time of a dot
    int32_t dashMs = 0;        ///< tone time of a dash
    int32_t elementGapMs = 0;  ///< silence after every dot and dash
    int32_t charGapMs = 0;     ///< added after a character's last element gap, and for '+'
    int32_t wordGapMs = 0;     ///< added for a word space, on top of element and character gap

    bool operator==(const ElementTiming&) const = default;
};

/// The four rhythm settings and the "lerngerecht" box, as the rhythm spins
/// hold them. In stretched mode RecomputeTiming writes the spacing it uses
/// back into `charSpacePercent` and `wordSpacePercent`, for the spins to show.
struct RhythmSettings {
    int32_t ratioPercent = 50;        ///< spnRatio, 10..90
    int32_t dashPercent = 300;        ///< spnStrLg, dash length in percent of a unit at ratio 50
    int32_t charSpacePercent = 300;   ///< spnZA, character space in percent of a unit
    int32_t wordSpacePercent = 700;   ///< spnWA, word space in percent of a unit
    bool lerngerecht = true;          ///< ckbLerngerecht: keep characters at 60 BpM below 60 BpM

    bool operator==(const RhythmSettings&) const = default;
};

inline constexpr RhythmSettings kDefaultRhythm{};

/// Speed below which "lerngerecht" stretches only the gaps.
inline constexpr int16_t kStretchBelowBpm = 60;

/// Rewrites `timing` for `speedBpm` and `rhythm`. With "lerngerecht" ticked it
/// also sets the spacing values in `rhythm` (stretched below 60 BpM, else back
/// to 300 / 700). A speed below 1 is computed as 1.
void RecomputeTiming(int16_t speedBpm, RhythmSettings& rhythm, ElementTiming& timing);

/// The speed preset a double-click on the speed spin jumps to from `bpm`:
/// 30 → 60 → 120 → 180 → 240 → 30, other values to the preset of their band.
int16_t SpeedPresetFor(int32_t bpm);

/// BpM to WpM as displayed: (x × 10 + 25) ÷ 50, x/5 rounded half up (16-bit).
int16_t BpmToWpm(int32_t bpm);

/// WpM to BpM: x × 5.
inline int32_t WpmToBpm(int32_t wpm) { return wpm * 5; }
