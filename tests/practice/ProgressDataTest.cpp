// The progress view's data: bars per pool character, worst first; scores.

#include "practice/ProgressData.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressData, BarsPerPoolCharacterWorstFirst)
{
    CharStats stats;
    stats.addRun(ScoreCopy("kkkk mmmm eeee", "kkxx mxxx eeee"), "1", 0);   // k 2/4, m 1/4, e 4/4
    stats.addRun(ScoreCopy("zzzz", "zzzz"), "2", 0);                         // z not in the pool
    // The pool as the learner chose it: repeated, in upper case, with a prosign.
    const ProgressData data = BuildProgressData(stats, "eEkkmMaq+");
    std::string order;
    for (const ProgressBar& bar : data.bars)
        order += char(bar.character);
    EXPECT_EQ(order, "mkeaq+");   // a, q and AR not practised: last, in pool order
    EXPECT_EQ(data.bars[0].share, (RightOfSent{1, 4}));
    EXPECT_DOUBLE_EQ(data.bars[1].percent(), 50.0);
    EXPECT_FALSE(data.bars[3].practised());
    ASSERT_EQ(data.scores.size(), 2u);
    EXPECT_DOUBLE_EQ(data.scores[0], 700.0 / 12);   // 7 of 12
    EXPECT_DOUBLE_EQ(data.scores[1], 100.0);
}

TEST(ProgressData, OnlyTheLastRunsCount)
{
    CharStats stats;
    stats.addRun(ScoreCopy("aaaa", "xxxx"), "old", 0);
    for (size_t i = 0; i < ProgressData::kBarRuns; ++i)
        stats.addRun(ScoreCopy("b", "b"), "new", 0);
    const ProgressData data = BuildProgressData(stats, "ab");
    ASSERT_EQ(data.bars.size(), 2u);
    EXPECT_EQ(data.bars[0].character, 'b');
    EXPECT_FALSE(data.bars[1].practised());   // a's faults are older than the last ten runs
    for (size_t i = 0; i < ProgressData::kLineRuns; ++i)
        stats.addRun(ScoreCopy("b", "x"), "newer", 0);
    EXPECT_EQ(BuildProgressData(stats, "ab").scores.size(), ProgressData::kLineRuns);
}

} // namespace
