#include "engine/ElementTiming.h"

namespace {

int32_t atLeastOne(int32_t v) { return v < 1 ? 1 : v; }

} // namespace

void RecomputeTiming(int16_t speedBpm, RhythmSettings& rhythm, ElementTiming& t)
{
    // The sequencer keeps the speed within 1..600; a caller outside it must
    // never reach a division by zero.
    if (speedBpm < 1)
        speedBpm = 1;

    if (rhythm.lerngerecht && speedBpm < kStretchBelowBpm) {
        // Characters stay at 60 BpM; the time the lower speed adds per
        // character goes into the gaps: 15/22 of it after every character and
        // 35/22 into a word space, so that a five-letter word plus its space
        // takes exactly five times as long.
        t.unitMs = 100;
        t.ratioPercent = rhythm.ratioPercent;
        t.dotMs = t.unitMs * t.ratioPercent / 50;
        t.dashMs = (rhythm.dashPercent - 100) * t.unitMs / 100 + t.dotMs;
        t.elementGapMs = (100 - t.ratioPercent) * t.unitMs / 50;
        int32_t extra = 60000 / int32_t(speedBpm) - 1000;
        t.charGapMs = extra * 15 / 22 + 200;
        t.wordGapMs = extra * 35 / 22 + 400;
        rhythm.charSpacePercent = t.charGapMs + 100;
        rhythm.wordSpacePercent = t.wordGapMs + 300;
        return;
    }

    if (rhythm.lerngerecht) {
        rhythm.charSpacePercent = 300;
        rhythm.wordSpacePercent = 700;
    }

    t.ratioPercent = rhythm.ratioPercent;
    t.unitMs = atLeastOne(int16_t(6000 / speedBpm));
    t.dotMs = atLeastOne(t.unitMs * t.ratioPercent / 50);
    t.dashMs = (rhythm.dashPercent - 100) * t.unitMs / 100 + t.dotMs;
    t.elementGapMs = atLeastOne((100 - t.ratioPercent) * t.unitMs / 50);
    t.charGapMs = (rhythm.charSpacePercent - 100) * t.unitMs / 100;
    t.wordGapMs = (rhythm.wordSpacePercent - 300) * t.unitMs / 100;
}

int16_t SpeedPresetFor(int32_t v)
{
    auto in = [v](int32_t lo, int32_t hi) { return v >= lo && v <= hi; };
    if (in(0, 29) || in(31, 44))
        return 30;
    if (v == 30 || in(45, 59) || in(61, 90))
        return 60;
    if (v == 60 || in(91, 119) || in(121, 149))
        return 120;
    if (v == 120 || in(150, 179) || in(181, 209))
        return 180;
    if (v == 180)
        return 240;
    if (v == 240)
        return 30;
    return 240;
}

int16_t BpmToWpm(int32_t bpm)
{
    return int16_t(int16_t(bpm * 10 + 25) / 50);
}
