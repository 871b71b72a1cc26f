// The fist of a keyed run, measured in units of the sender's own unit.

#include "keying/FistStatistics.h"
#include "support/SenderModel.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Eight words put seven word gaps between them, and the letters and digits supply the other four
// kinds, so no kind goes unmeasured.
const char kText[] = "PARIS PARIS THE QUICK BROWN FOX 1234567890 PARIS";

// Fists with known proportions, keyed at a speed that drifts from 15 to
// 25 WpM: every kind comes out at its own length, whatever the speed.
TEST(FistStatistics, MeasuresEachKindInTheSendersOwnUnits)
{
    MorseTables tables;
    struct Fist {
        const char* name;
        double dot, dash, element, character, word;
    };
    // In each row dot and element gap add up to 2 units (1.2 + 0.8, 0.8 + 1.2), so the fists
    // differ in weight but not in the length of a dot with its gap.
    const Fist fists[] = {
        {"standard", 1, 3, 1, 3, 7},
        {"heavy, tight", 1.2, 3.5, 0.8, 2.2, 5.5},
        {"light, wide", 0.8, 2.6, 1.2, 4.5, 9},
    };
    for (const Fist& f : fists) {
        SCOPED_TRACE(f.name);
        SenderModel model;
        model.wpm = 15;
        // A factor on the starting speed, not a speed: 15 WpM times 25/15 ends at 25.
        model.speedAtEnd = 25.0 / 15;
        model.dotUnits = f.dot;
        model.dashUnits = f.dash;
        model.elementGapUnits = f.element;
        model.characterGapUnits = f.character;
        model.wordGapUnits = f.word;
        const FistStatistics fist = FistStatistics::Measure(KeyText(tables, kText, model));
        // The index is cast to FistKind below, so this order must match the enumerators.
        const double expected[] = {f.dot, f.dash, f.element, f.character, f.word};
        for (size_t k = 0; k < kFistKinds; ++k) {
            const FistStatistics::Kind& kind = fist.kind(FistKind(k));
            EXPECT_NEAR(kind.meanUnits, expected[k], 0.1 * expected[k]) << k;
            // Each measured interval must fall into exactly one bin: the bins add up to the count.
            EXPECT_EQ(std::accumulate(kind.histogram.begin(), kind.histogram.end(), 0), kind.count) << k;
        }
        EXPECT_NEAR(fist.dashDotRatio(), f.dash / f.dot, 0.1 * f.dash / f.dot);
        // The weighting is the dot's share of a dot plus its element gap: 50 for the standard
        // fist, 60 for the heavy one, 40 for the light one.
        EXPECT_NEAR(fist.weightingPercent(), 100 * f.dot / (f.dot + f.element), 3);
        // Fatal on failure, because front() and back() below need at least one point.
        ASSERT_FALSE(fist.speedOverRun().empty());
        EXPECT_LT(fist.speedOverRun().front().wpm, 18);
        EXPECT_GT(fist.speedOverRun().back().wpm, 22);
    }
}

TEST(FistStatistics, CountsEveryMarkAndGapOfAKeyedRunOnce)
{
    // 0, then "A" (dot, element gap, dash), a character gap, "E", and the
    // final gap twice.
    const std::vector<int32_t> entries = {0, 60, 60, 180, 180, 60, 420, 420};
    // Odd entries become positive marks and even ones negative gaps; the leading 0 and the
    // repeated 420 drop out, so eight entries give six intervals.
    const std::vector<int32_t> intervals = FistStatistics::IntervalsOfKeyedRun(entries);
    EXPECT_EQ(intervals, (std::vector<int32_t>{60, -60, 180, -180, 60, -420}));
    const FistStatistics fist = FistStatistics::Measure(intervals);
    EXPECT_EQ(fist.kind(FistKind::Dot).count, 2);
    EXPECT_EQ(fist.kind(FistKind::Dash).count, 1);
    EXPECT_EQ(fist.kind(FistKind::ElementGap).count, 1);
    EXPECT_EQ(fist.kind(FistKind::CharacterGap).count, 1);
    EXPECT_EQ(fist.kind(FistKind::WordGap).count, 0);   // the run's last gap is no word gap
    EXPECT_NEAR(fist.dashDotRatio(), 3, 0.1);
    // No intervals at all is valid input and gives an empty result.
    EXPECT_TRUE(FistStatistics::Measure({}).empty());
}

TEST(FistStatistics, TheIdealFollowsTheRhythmSettings)
{
    ElementTiming standard;
    RhythmSettings rhythm = kDefaultRhythm;
    RecomputeTiming(100, rhythm, standard);
    const FistIdeal ideal = FistIdeal::FromTiming(standard);
    EXPECT_DOUBLE_EQ(ideal.dot, 1);
    EXPECT_DOUBLE_EQ(ideal.dash, 3);
    EXPECT_DOUBLE_EQ(ideal.character, 3);
    EXPECT_DOUBLE_EQ(ideal.word, 7);

    ElementTiming wide;
    // The rhythm carries over from the first half, so only these two settings separate the two
    // ideals.
    rhythm.lerngerecht = false;
    rhythm.charSpacePercent = 500;
    RecomputeTiming(100, rhythm, wide);
    EXPECT_GT(FistIdeal::FromTiming(wide).character, 4.5);
}

// The advice names the largest faults first; a clean fist gets praise.
TEST(FistStatistics, AdviceNamesTheLargestFaultsFirst)
{
    MorseTables tables;
    struct Case {
        const char* name;
        SenderModel model;
        std::vector<FistTopic> topics;
    };
    auto fist = [](double dash, double character, double word, double jitter = 0) {
        SenderModel m;
        m.dashUnits = dash;
        m.characterGapUnits = character;
        m.wordGapUnits = word;
        m.jitter = jitter;
        return m;
    };
    // Every mark is 0.3 units longer and every gap 0.3 shorter than standard, so the overall pace
    // is unchanged. The weighting is 1.3 / 2 = 65 %, and the dashes measure only 3.3 / 1.3 = 2.5
    // dots.
    SenderModel heavy;
    heavy.dotUnits = 1.3;
    heavy.elementGapUnits = 0.7;
    heavy.dashUnits = 3.3;
    heavy.characterGapUnits = 2.7;
    heavy.wordGapUnits = 6.7;
    // The expected order follows the relative deviation: in the wide case character gaps are 50 %
    // too long, word gaps 29 %, and dashes 20 % too short.
    const Case cases[] = {
        {"clean", fist(3, 3, 7), {FistTopic::CloseToIdeal}},
        {"tight spacing", fist(3, 2.1, 7), {FistTopic::CharacterGapsShort}},
        {"wide spacing, short dashes", fist(2.4, 4.5, 9),
         {FistTopic::CharacterGapsLong, FistTopic::WordGapsLong, FistTopic::DashesShort}},
        {"words run together", fist(3, 3, 4.5), {FistTopic::WordGapsShort}},
        {"heavy (its dashes are then short of dots)", heavy, {FistTopic::WeightingHeavy, FistTopic::DashesShort}},
        {"uneven", fist(3, 3, 7, 0.25), {FistTopic::Uneven}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FistStatistics stats = FistStatistics::Measure(KeyText(tables, kText, c.model, 7));
        std::vector<FistTopic> topics;
        for (const FistAdvice& a : stats.advice())
            topics.push_back(a.topic);
        // Comparing whole lists makes a surplus topic or a changed order fail too.
        EXPECT_EQ(topics, c.topics);
    }
    const FistStatistics tight = FistStatistics::Measure(KeyText(tables, kText, fist(3, 2.1, 7)));
    // The advice carries the measured length in units, not the deviation from the ideal.
    EXPECT_NEAR(tight.advice()[0].value, 2.1, 0.2);
    EXPECT_DOUBLE_EQ(tight.advice()[0].ideal, 3);
}

} // namespace
