#include "keying/FistStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

FistIdeal FistIdeal::FromTiming(const ElementTiming& timing)
{
    FistIdeal ideal;
    const double unitMs = (timing.dotMs + timing.elementGapMs) / 2.0;
    if (unitMs <= 0)
        return ideal;
    ideal.dot = timing.dotMs / unitMs;
    ideal.dash = timing.dashMs / unitMs;
    ideal.element = timing.elementGapMs / unitMs;
    // The character gap is added after the last element gap, the word gap
    // after both.
    ideal.character = (timing.elementGapMs + timing.charGapMs) / unitMs;
    ideal.word = (timing.elementGapMs + timing.charGapMs + timing.wordGapMs) / unitMs;
    return ideal;
}

std::vector<int32_t> FistStatistics::IntervalsOfKeyedRun(const std::vector<int32_t>& entries, bool ended)
{
    std::vector<int32_t> out;
    // Entry 0 is the key-up time before the first mark; once send mode has
    // ended, the last two are the same final interval.
    const size_t end = ended && !entries.empty() ? entries.size() - 1 : entries.size();
    for (size_t i = 1; i < end; ++i)
        out.push_back(i % 2 ? entries[i] : -entries[i]);
    return out;
}

double FistStatistics::idealUnits(FistKind k) const
{
    switch (k) {
    case FistKind::Dot: return ideal_.dot;
    case FistKind::Dash: return ideal_.dash;
    case FistKind::ElementGap: return ideal_.element;
    case FistKind::CharacterGap: return ideal_.character;
    case FistKind::WordGap: return ideal_.word;
    }
    return 0;
}

double FistStatistics::dashDotRatio() const
{
    const Kind& dot = kind(FistKind::Dot);
    const Kind& dash = kind(FistKind::Dash);
    return dot.count && dash.count && dot.meanUnits > 0 ? dash.meanUnits / dot.meanUnits : 0;
}

double FistStatistics::weightingPercent() const
{
    const Kind& dot = kind(FistKind::Dot);
    const Kind& gap = kind(FistKind::ElementGap);
    if (!dot.count || !gap.count)
        return 0;
    return 100 * dot.meanUnits / (dot.meanUnits + gap.meanUnits);
}

FistStatistics FistStatistics::Measure(const std::vector<int32_t>& intervals, const FistIdeal& ideal)
{
    FistStatistics stats;
    stats.ideal_ = ideal;
    // The decoder's rhythm, warmed up on the start of the run first, so that
    // the first characters are measured against the sender's own unit and
    // not against the start's guess.
    RhythmTracker warm;
    for (size_t i = 0; i < intervals.size() && i < 40; ++i) {
        if (intervals[i] > 0)
            warm.observeMark(intervals[i]);
        else
            warm.observeGap(-intervals[i]);
    }
    RhythmTracker rhythm = warm;
    std::array<double, kFistKinds> sum{}, squares{};
    double elapsedMs = 0, keyedMs = 0, keyedUnits = 0;
    bool started = false;
    for (size_t i = 0; i < intervals.size(); ++i) {
        const double ms = std::abs(intervals[i]);
        const double unitMs = rhythm.unitMs();
        FistKind kind;
        bool counted = true;
        if (intervals[i] > 0) {
            started = true;
            kind = rhythm.observeMark(ms) == MarkKind::Dash ? FistKind::Dash : FistKind::Dot;
        } else {
            if (!started)
                continue;
            // A pause to think is no word gap of the fist: far beyond the
            // word gaps learned, and near the recording's cap of 14 units.
            const bool pause = ms > std::max(1.5 * rhythm.wordGapUnits(), 12.0) * unitMs;
            const GapKind gap = rhythm.observeGap(ms);
            kind = gap == GapKind::Element ? FistKind::ElementGap
                 : gap == GapKind::Character ? FistKind::CharacterGap : FistKind::WordGap;
            // A pause (or the end of the run) is no word gap of the fist.
            counted = !pause && i + 1 < intervals.size();
            if (gap != GapKind::Element && counted)
                stats.speeds_.push_back({(elapsedMs + ms) / 1000, 1200 / rhythm.unitMs()});
        }
        elapsedMs += ms;
        if (!counted)
            continue;
        const double units = ms / unitMs;
        keyedMs += ms;
        keyedUnits += units;
        const size_t k = size_t(kind);
        ++stats.kinds_[k].count;
        sum[k] += units;
        squares[k] += units * units;
        const size_t bin = std::min(kBins - 1, size_t(units / kBinUnits));
        ++stats.kinds_[k].histogram[bin];
    }
    for (size_t k = 0; k < kFistKinds; ++k) {
        Kind& out = stats.kinds_[k];
        if (!out.count)
            continue;
        out.meanUnits = sum[k] / out.count;
        out.spreadUnits = std::sqrt(std::max(0.0, squares[k] / out.count - out.meanUnits * out.meanUnits));
    }
    if (keyedMs > 0)
        stats.meanWpm_ = 1200 * keyedUnits / keyedMs;
    return stats;
}

std::vector<FistAdvice> FistStatistics::advice(size_t most) const
{
    // Each fault with how far it is off, as a share of what it should be; a
    // fault counts from a fifth off (a tenth for the weighting, whose
    // percentages lie closer together).
    struct Fault {
        FistAdvice advice;
        double off;
    };
    std::vector<Fault> faults;
    auto length = [&](FistKind k, FistTopic shorter, FistTopic longer, double tolerance) {
        const Kind& kind = this->kind(k);
        const double ideal = idealUnits(k);
        if (kind.count < 2 || ideal <= 0)
            return;
        const double off = (kind.meanUnits - ideal) / ideal;
        if (std::abs(off) >= tolerance)
            faults.push_back({{off < 0 ? shorter : longer, kind.meanUnits, ideal, k}, std::abs(off)});
    };
    length(FistKind::CharacterGap, FistTopic::CharacterGapsShort, FistTopic::CharacterGapsLong, 0.2);
    length(FistKind::WordGap, FistTopic::WordGapsShort, FistTopic::WordGapsLong, 0.25);
    const double ratio = dashDotRatio();
    const double idealRatio = ideal_.dot > 0 ? ideal_.dash / ideal_.dot : 3;
    if (ratio > 0 && std::abs(ratio - idealRatio) / idealRatio >= 0.15)
        faults.push_back({{ratio < idealRatio ? FistTopic::DashesShort : FistTopic::DashesLong, ratio, idealRatio,
                           FistKind::Dash},
                          std::abs(ratio - idealRatio) / idealRatio});
    const double weighting = weightingPercent();
    const double idealWeighting = 100 * ideal_.dot / (ideal_.dot + ideal_.element);
    if (weighting > 0 && std::abs(weighting - idealWeighting) / idealWeighting >= 0.1)
        faults.push_back({{weighting > idealWeighting ? FistTopic::WeightingHeavy : FistTopic::WeightingLight,
                           weighting, idealWeighting, FistKind::Dot},
                          std::abs(weighting - idealWeighting) / idealWeighting});
    // The kind whose lengths vary most, if it varies by a fifth or more.
    FistKind unevenKind = FistKind::Dot;
    double unevenSpread = 0;
    for (size_t k = 0; k < kFistKinds; ++k) {
        const Kind& kind = kinds_[k];
        if (kind.count >= 5 && kind.relativeSpread() > unevenSpread) {
            unevenSpread = kind.relativeSpread();
            unevenKind = FistKind(k);
        }
    }
    if (unevenSpread >= 0.2)
        faults.push_back({{FistTopic::Uneven, 100 * unevenSpread, 0, unevenKind}, unevenSpread});
    std::stable_sort(faults.begin(), faults.end(), [](const Fault& a, const Fault& b) { return a.off > b.off; });
    std::vector<FistAdvice> out;
    for (const Fault& f : faults) {
        if (out.size() == most)
            break;
        out.push_back(f.advice);
    }
    if (out.empty() && !empty())
        out.push_back({FistTopic::CloseToIdeal, 0, 0, FistKind::Dot});
    return out;
}
