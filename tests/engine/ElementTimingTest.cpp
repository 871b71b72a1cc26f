#include "engine/ElementTiming.h"

#include <gtest/gtest.h>

namespace {

struct TimingRow {
    int16_t bpm;
    RhythmSettings rhythm;
    ElementTiming expected;          // unitMs, ratio, dot, dash, elementGap, charGap, wordGap
    int32_t shownZA, shownWA;        // spacing the spins show afterwards
};

RhythmSettings rhythm(int32_t ratio, int32_t strLg, int32_t za, int32_t wa, bool lerngerecht)
{
    return RhythmSettings{ratio, strLg, za, wa, lerngerecht};
}

TEST(ElementTiming, TablesOfStretchedAndGeneralComputation)
{
    const TimingRow rows[] = {
        // stretched ("lerngerecht", below 60 BpM): characters at 60 BpM
        {10, rhythm(50, 300, 300, 700, true), {100, 50, 100, 300, 100, 3609, 8354}, 3709, 8654},
        {30, rhythm(50, 300, 300, 700, true), {100, 50, 100, 300, 100, 881, 1990}, 981, 2290},
        {59, rhythm(50, 300, 300, 700, true), {100, 50, 100, 300, 100, 210, 425}, 310, 725},
        // from 60 BpM up the spacing is reset to 300 / 700 first
        {60, rhythm(50, 300, 981, 2290, true), {100, 50, 100, 300, 100, 200, 400}, 300, 700},
        {130, rhythm(50, 300, 300, 700, true), {46, 50, 46, 138, 46, 92, 184}, 300, 700},
        {200, rhythm(50, 300, 300, 700, false), {30, 50, 30, 90, 30, 60, 120}, 300, 700},
        {600, rhythm(50, 300, 300, 700, false), {10, 50, 10, 30, 10, 20, 40}, 300, 700},
        // box not ticked: no stretching, and the spacing stays as set
        {30, rhythm(50, 300, 300, 700, false), {200, 50, 200, 600, 200, 400, 800}, 300, 700},
        {30, rhythm(50, 300, 981, 2290, false), {200, 50, 200, 600, 200, 1762, 3980}, 981, 2290},
        // ratio and minima
        {60, rhythm(60, 300, 300, 700, false), {100, 60, 120, 320, 80, 200, 400}, 300, 700},
        {600, rhythm(90, 300, 300, 700, false), {10, 90, 18, 38, 2, 20, 40}, 300, 700},
        {600, rhythm(50, 300, 150, 300, false), {10, 50, 10, 30, 10, 5, 0}, 150, 300},
        // dot and element gap never below 1 ms; the others have no lower bound
        {600, rhythm(10, 150, 100, 300, false), {10, 10, 2, 7, 18, 0, 0}, 100, 300},
        {600, rhythm(95, 50, 50, 200, false), {10, 95, 19, 14, 1, -5, -10}, 50, 200},
        // the slowest speeds with a very long word space exceed 16 bits
        {10, rhythm(50, 300, 300, 30000, false), {600, 50, 600, 1800, 600, 1200, 178200}, 300, 30000},
    };
    for (const TimingRow& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.bpm << " BpM, ratio " << row.rhythm.ratioPercent << ", ZA "
                                          << row.rhythm.charSpacePercent);
        RhythmSettings r = row.rhythm;
        ElementTiming t;
        RecomputeTiming(row.bpm, r, t);
        EXPECT_EQ(t, row.expected);
        EXPECT_EQ(r.charSpacePercent, row.shownZA);
        EXPECT_EQ(r.wordSpacePercent, row.shownWA);
    }
}

TEST(ElementTiming, StretchedWordOfFiveTakesFiveTimesTheCharacterTime)
{
    // Five character gaps and one word gap add 5 × t (5 × 15 + 35 = 110 = 5 × 22).
    RhythmSettings r;
    ElementTiming slow, normal;
    RecomputeTiming(20, r, slow);
    RhythmSettings r60;
    RecomputeTiming(60, r60, normal);
    const int32_t t = 60000 / 20 - 1000;
    int32_t added = 5 * (slow.charGapMs - normal.charGapMs) + (slow.wordGapMs - normal.wordGapMs);
    EXPECT_NEAR(added, 5 * t, 6);   // each term truncates by less than 1 ms
}

TEST(ElementTiming, SpeedPresets)
{
    const std::pair<int, int> cases[] = {
        {0, 30},    {29, 30},   {31, 30},   {44, 30},   {30, 60},   {45, 60},   {59, 60},
        {61, 60},   {90, 60},   {60, 120},  {91, 120},  {123, 120}, {149, 120}, {120, 180},
        {150, 180}, {209, 180}, {180, 240}, {240, 30},  {210, 240}, {600, 240}, {1500, 240},
    };
    for (auto [from, to] : cases)
        EXPECT_EQ(SpeedPresetFor(from), to) << from;
    int v = 30;   // repeated double-clicks cycle
    for (int expected : {60, 120, 180, 240, 30})
        EXPECT_EQ(v = SpeedPresetFor(v), expected);
}

TEST(ElementTiming, UnitConversionRoundsHalfUp)
{
    EXPECT_EQ(BpmToWpm(123), 25);
    EXPECT_EQ(BpmToWpm(122), 24);
    EXPECT_EQ(BpmToWpm(125), 25);
    EXPECT_EQ(BpmToWpm(127), 25);
    EXPECT_EQ(BpmToWpm(128), 26);
    EXPECT_EQ(BpmToWpm(1500), 300);
    EXPECT_EQ(WpmToBpm(25), 125);
}

} // namespace
