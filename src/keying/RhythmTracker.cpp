#include "keying/RhythmTracker.h"

#include <algorithm>
#include <cmath>

namespace {

// How far one mark or element gap moves the unit.
constexpr double kUnitWeight = 0.3;
// How far one interval moves its ratio.
constexpr double kRatioWeight = 0.08;
constexpr double kSpacingWeight = 0.25;
// A dot or element gap below this share of its expected length, or a mark
// above this multiple of a dash, cannot come from the present speed.
constexpr double kFasterBelow = 0.6;
constexpr double kSlowerAbove = 1.45;
// After such a short interval, one this close to three times its length
// confirms the faster speed too; during a sender's first marks and element
// gaps, while the unit is still the start's guess, one from 2.2 to 4.5 times
// as long (a fist's dash is 2.5 to 4 of its element gaps).
constexpr double kThreeTimesWithin = 0.1;
constexpr int kColdStartIntervals = 6;
constexpr double kColdStartTimesMin = 2.2, kColdStartTimesMax = 4.5;
// Intervals this short are contact bounce, not a speed.
constexpr double kShortestRelockMs = 10;
constexpr double kShortestUnitMs = 8;
constexpr double kLongestUnitMs = 2000;

} // namespace

void RhythmTracker::reset(double unitMs)
{
    unitMs_ = std::clamp(unitMs, kShortestUnitMs, kLongestUnitMs);
    dot_ = 1;
    dash_ = 3;
    element_ = 1;
    character_ = 3;
    word_ = 7;
    fasterShare_ = 0;
    spacingGaps_ = 0;
    learned_ = 0;
}

GapKind RhythmTracker::classifyGap(double ms) const
{
    if (ms <= characterBoundaryMs())
        return GapKind::Element;
    return ms > wordBoundaryMs() ? GapKind::Word : GapKind::Character;
}

void RhythmTracker::learn(double ms, double& ratio, double unitWeight, double ratioWeight, double lo, double hi)
{
    if (learned_ < kColdStartIntervals)
        ++learned_;
    unitMs_ += unitWeight * (ms / ratio - unitMs_);
    unitMs_ = std::clamp(unitMs_, kShortestUnitMs, kLongestUnitMs);
    ratio = std::clamp(ratio + ratioWeight * (ms / unitMs_ - ratio), lo, hi);
    keepApart();
}

void RhythmTracker::learnSpacing(double ms)
{
    // Character and word gaps say nothing of the speed; they teach the
    // spacing. A gap teaches both lengths, each as far as it is like it:
    // a wide character spacing (5 units, say) is then learned even while
    // its gaps are still taken for word gaps, and a tight word spacing the
    // other way round. Character gaps are the more common (a word has
    // several characters), which weights the share. A pause far beyond a
    // word gap teaches nothing.
    const double units = ms / unitMs_;
    if (units > 1.5 * word_)
        return;
    auto likeness = [units](double ratio) {
        const double d = std::log(units / ratio) / 0.35;
        return std::exp(-d * d / 2);
    };
    const double toCharacter = 0.75 * likeness(character_), toWord = 0.25 * likeness(word_);
    const double sum = toCharacter + toWord;
    if (sum <= 0)
        return;
    // The first gaps of a sender count most: the spacing is his from the
    // start, and the standard one assumed before is only a guess.
    const double weight = std::max(kSpacingWeight, 1.0 / double(++spacingGaps_));
    character_ = std::clamp(character_ + weight * toCharacter / sum * (units - character_), 1.8, 6.5);
    word_ = std::clamp(word_ + weight * toWord / sum * (units - word_), 4.0, 13.0);
    keepApart();
}

void RhythmTracker::keepApart()
{
    // The unit stays the mean of a dot and an element gap.
    const double scale = (dot_ + element_) / 2;
    dot_ /= scale;
    dash_ /= scale;
    element_ /= scale;
    character_ /= scale;
    word_ /= scale;
    unitMs_ = std::clamp(unitMs_ * scale, kShortestUnitMs, kLongestUnitMs);
    dash_ = std::max(dash_, 1.8 * dot_);
    character_ = std::max(character_, 1.6 * element_);
    word_ = std::max(word_, 1.25 * character_);
}

bool RhythmTracker::fasterAtOnce(double ms, double expectedMs)
{
    // One short interval may be a slip of the hand; two in a row (a dot
    // and the gap after it) are a faster sender. Following a single one
    // would be a trap: a unit too short classes dots as dashes, which
    // shorten it further.
    const double share = ms / expectedMs;
    const double times = fasterShare_ > 0 ? share / fasterShare_ : 0;
    const bool dashOrCharacterGap = learned_ < kColdStartIntervals
                                        ? times > kColdStartTimesMin && times < kColdStartTimesMax
                                        : std::fabs(times / 3 - 1) < kThreeTimesWithin;
    if (fasterShare_ > 0 && dashOrCharacterGap) {
        // About three times the short one confirms it as well: at the faster speed
        // a dash after its element gap, or a character gap after its dot,
        // which the present speed takes for one more dot or element gap. A
        // first word of dashes only ("OM", "TO") or "ET" gives nothing else.
        unitMs_ = std::max(kShortestUnitMs, unitMs_ * (share / 3 + fasterShare_) / 2);
        fasterShare_ = 0;
        return true;
    }
    if (ms < kShortestRelockMs || share >= kFasterBelow) {
        fasterShare_ = 0;
        return false;
    }
    if (fasterShare_ == 0) {
        fasterShare_ = share;
        return true;   // not learned from until confirmed
    }
    unitMs_ = std::max(kShortestUnitMs, unitMs_ * (share + fasterShare_) / 2);
    fasterShare_ = 0;
    return true;
}

MarkKind RhythmTracker::observeMark(double ms)
{
    const MarkKind kind = classifyMark(ms);
    if (kind == MarkKind::Dot && fasterAtOnce(ms, unitMs_ * dot_))
        return kind;
    if (ms > kSlowerAbove * unitMs_ * dash_) {
        unitMs_ = std::min(kLongestUnitMs, ms / dash_);
        return MarkKind::Dash;
    }
    if (kind == MarkKind::Dot)
        learn(ms, dot_, kUnitWeight, kRatioWeight, 0.6, 1.6);
    else
        learn(ms, dash_, kUnitWeight, kRatioWeight, 2.0, 5.0);
    return kind;
}

GapKind RhythmTracker::observeGap(double ms)
{
    const GapKind kind = classifyGap(ms);
    switch (kind) {
    case GapKind::Element:
        if (!fasterAtOnce(ms, unitMs_ * element_))
            learn(ms, element_, kUnitWeight, kRatioWeight, 0.4, 1.4);
        break;
    case GapKind::Character:
    case GapKind::Word:
        learnSpacing(ms);
        break;
    }
    return kind;
}
