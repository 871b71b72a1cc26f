// The sampling loop: counters, the recording of the keyed run, the sidetone.

#include "KeyingTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(SamplingLoop, NMarksEndedWithTheKeyUpGiveTwoNPlusTwoEntriesStartingWithZero)
{
    TestKey k;
    k.key({60, -60, 180, -60, 60, -250});
    k.end();
    const std::vector<int32_t> expected{0, 60, 60, 180, 60, 60, 250, 250};
    EXPECT_EQ(k.run.entries(), expected);
    EXPECT_TRUE(k.loop.finished());
    EXPECT_FALSE(k.hooks.toneOn);
}

TEST(SamplingLoop, NoIntervalIsRecordedLongerThanSevenTimesTheThreshold)
{
    TestKey k;
    // The threshold is still 200 when the pause and the held key are
    // recorded: the held key only teaches the decoder once it has ended.
    k.key({100, -5000, 3000, -100});
    k.end();
    ASSERT_EQ(k.run.size(), 6u);
    EXPECT_EQ(k.run[2], 1400);
    EXPECT_EQ(k.run[3], 1400);   // a held key too
    EXPECT_GT(k.decoder.dashThreshold, 200);
}

TEST(SamplingLoop, TheEndButtonWhileArmedGivesTwoEmptyEntries)
{
    TestKey k;
    k.wait(3000);
    k.end();
    EXPECT_EQ(k.run.entries(), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(k.hooks.liveSteps, 0);   // the ticks never started
}

TEST(SamplingLoop, AKeyHeldAtTheStartIsWaitedOutSoThatMarksStayOnOddEntries)
{
    TestKey k;
    k.loop.arm(true);
    k.wait(200);
    k.loop.keyEdge(false, k.nowMs);   // the release: no event
    EXPECT_FALSE(k.loop.waitingForRelease());
    EXPECT_FALSE(k.loop.ticking());
    k.wait(500);
    k.key({100, -300, 100, -500});
    k.end();
    EXPECT_EQ(k.run.entries(), (std::vector<int32_t>{0, 100, 300, 100, 500, 500}));
    // The first E ends at the key-down, the second by the timeout.
    EXPECT_EQ(k.display.characters, "EE");
}

TEST(SamplingLoop, AKeyHeldDoesNotRaiseTheTimeoutWhateverItsDuration)
{
    TestKey k;
    k.loop.keyEdge(true, k.nowMs);
    for (int i = 0; i < 50; ++i) {
        k.wait(100);
        EXPECT_FALSE(k.loop.longGap);
    }
    EXPECT_EQ(k.loop.sinceEventTicks, 5000);
    EXPECT_TRUE(k.display.log.empty());
}

TEST(SamplingLoop, TimeoutPassesFallEveryTwiceTheThresholdPlusOneDuringAPause)
{
    TestKey k;
    k.key({100});
    std::vector<int32_t> resetsAt;
    for (int ms = 1; ms <= 1300; ++ms) {
        k.wait(1);
        if (k.loop.sinceEventTicks == 0)
            resetsAt.push_back(ms);
    }
    EXPECT_EQ(resetsAt, (std::vector<int32_t>{401, 802, 1203}));
    EXPECT_EQ(k.loop.idleTicks, 1300);   // timeout passes do not reset it
}

TEST(SamplingLoop, AnEdgeThatArrivesAfterLaterTicksIsCountedAtItsOwnTime)
{
    TestKey k;
    k.loop.keyEdge(true, k.nowMs);
    const TimeMs downAt = k.nowMs;
    // The ticks ran on to 110 ms before the window got the release stamped 100.
    k.wait(110);
    k.loop.keyEdge(false, downAt + 100);
    EXPECT_EQ(k.loop.sinceEventTicks, 10);
    k.wait(290);
    k.loop.keyEdge(true, k.nowMs);
    EXPECT_EQ(k.run.entries(), (std::vector<int32_t>{0, 100, 300}));
    EXPECT_EQ(k.display.characters, "E");
}

TEST(SamplingLoop, TheSidetoneFollowsTheKeyAndTheTicksRestartAtEveryKeyDown)
{
    TestKey k;
    k.loop.keyEdge(true, k.nowMs);
    EXPECT_TRUE(k.hooks.toneOn);
    k.wait(50);
    k.loop.keyEdge(false, k.nowMs);
    EXPECT_FALSE(k.hooks.toneOn);
    k.key({-50, 50, -50});
    EXPECT_EQ(k.hooks.tickStarts, 2);
    EXPECT_EQ(k.hooks.liveSteps, 200);   // one drawing step per millisecond
}

TEST(SamplingLoop, AFullRunStopsRecordingOnceAndStillEndsWithTheFinalGapTwice)
{
    TestKey k;
    std::vector<int32_t> keying;
    for (size_t i = 0; i < KeyedRun::kMaxEntries / 2 + 10; ++i) {
        keying.push_back(100);
        keying.push_back(-300);
    }
    k.key(keying);
    EXPECT_EQ(k.hooks.fullNotes, 1);
    k.key({100, -100});
    k.end();
    ASSERT_EQ(k.run.size(), KeyedRun::kMaxEntries);
    EXPECT_EQ(k.run[0], 0);
    EXPECT_EQ(k.run[KeyedRun::kMaxEntries - 3], 100);   // the last mark recorded
    EXPECT_EQ(k.run[KeyedRun::kMaxEntries - 2], k.run[KeyedRun::kMaxEntries - 1]);
    EXPECT_EQ(k.hooks.fullNotes, 1);
    // Decoding went on.
    EXPECT_GT(k.display.log.size(), 8000u);
}

// The end button in a long pause, and a wake-up handled in the same pump
// before the last pass: the timeout pass it makes is the last pass, with
// the key as it was (up), so it records the final interval once more and
// leaves the sidetone off.
TEST(SamplingLoop, ATimeoutPassAfterTheEndButtonIsTheLastPassWithTheKeyUp)
{
    TestKey k;
    k.key({100, -3000});
    k.loop.requestEnd();
    k.wait(1000);   // the wake-up: a timeout falls due in it
    EXPECT_TRUE(k.loop.finished());
    k.loop.finishPass(false);   // nothing more: the loop has finished
    ASSERT_EQ(k.run.size(), 4u);
    EXPECT_EQ(k.run[2], k.run[3]);
    EXPECT_EQ(k.hooks.toneOnCalls, 1);   // the mark's, no blip at the end
    EXPECT_FALSE(k.hooks.toneOn);
}

} // namespace
