#pragma once
// The sender's rhythm as the decoder learns it: one unit and the length of
// every kind of mark and gap in units.
//
// A sender's speed changes faster than his proportions do. So the unit is
// followed quickly, by every classed interval (a dot, a dash, an element or
// a character gap each give an estimate of it through its own ratio), while
// the ratios (dash to dot, the weighting, the spacing) move slowly. Only the
// marks and the element gaps move the unit: character and word gaps vary
// from hand to hand (and with the spacing set) far more than the speed does.
//
// A hand's error grows with the length it times, so a gap boundary lies
// where both kinds are the same share of their own length away (twice their
// product over their sum: 1.5 units between an element and a character gap,
// 4.2 between a character and a word gap). Between a dot and a dash it lies
// a little higher, at their geometric mean (1.73 units): a sender who slows
// down by a third still keys dots below it. Every boundary moves with a
// fist's proportions.
//
// Intervals that cannot belong to the present speed at all relock the unit
// at once: two dots or element gaps in a row much shorter than expected (the
// sender has become faster, or the start guessed too slow), or one such
// followed by the next dot or element gap at about three times its length (a
// dash or a character gap at the faster speed; in a sender's first
// intervals, while the unit is still a guess, anything from 2.2 to 4.5
// times), a mark much longer than a dash (slower). This is what locks onto a new sender within
// the first characters and follows jumps of the speed by half or double.
//
// The unit is the mean of a dot and an element gap, so that the weighting
// (marks longer, gaps shorter) does not change the speed measured.

#include <cmath>
#include <cstdint>

enum class MarkKind : uint8_t { Dot, Dash };
enum class GapKind : uint8_t { Element, Character, Word };

class RhythmTracker {
public:
    /// The start of the design: a unit of 100 ms (60 letters per minute).
    static constexpr double kPriorUnitMs = 100.0;

    explicit RhythmTracker(double unitMs = kPriorUnitMs) { reset(unitMs); }

    /// Standard proportions at `unitMs`.
    void reset(double unitMs = kPriorUnitMs);

    double unitMs() const { return unitMs_; }
    /// Lengths in units as learned.
    double dotUnits() const { return dot_; }
    double dashUnits() const { return dash_; }
    double elementGapUnits() const { return element_; }
    double characterGapUnits() const { return character_; }
    double wordGapUnits() const { return word_; }

    /// Boundaries in ms: dot / dash, element / character gap, character /
    /// word gap.
    double markBoundaryMs() const { return unitMs_ * std::sqrt(dot_ * dash_); }
    double characterBoundaryMs() const { return unitMs_ * Between(element_, character_); }
    double wordBoundaryMs() const { return unitMs_ * Between(character_, word_); }

    MarkKind classifyMark(double ms) const { return ms > markBoundaryMs() ? MarkKind::Dash : MarkKind::Dot; }
    GapKind classifyGap(double ms) const;

    /// Classes a mark and learns from it.
    MarkKind observeMark(double ms);
    /// Classes a whole gap (from one mark to the next) and learns from it.
    GapKind observeGap(double ms);

private:
    static double Between(double shorter, double longer) { return 2 * shorter * longer / (shorter + longer); }
    /// One interval of `units` expected units measured as `ms`.
    void learn(double ms, double& ratio, double unitWeight, double ratioWeight, double lo, double hi);
    void learnSpacing(double ms);
    /// A dot or element gap far shorter than expected: true if it is not
    /// learned from (waiting for a second one, or the unit relocked).
    bool fasterAtOnce(double ms, double expectedMs);
    void keepApart();

    double unitMs_ = kPriorUnitMs;
    double dot_ = 1, dash_ = 3, element_ = 1, character_ = 3, word_ = 7;
    /// The share of its expected length of a first far too short interval.
    double fasterShare_ = 0;
    /// Character and word gaps learned from.
    int spacingGaps_ = 0;
    /// Marks and element gaps learned from since the start (counted up to
    /// the end of the cold start only).
    int learned_ = 0;
};
