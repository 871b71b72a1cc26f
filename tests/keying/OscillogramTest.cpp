// The oscillogram: live columns, the idle freeze, the scale, redrawing the
// keyed run element by element, and the element under the mouse.

#include "KeyingTestSupport.h"

#include "keying/Oscillogram.h"
#include "keying/OscillogramImage.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

using Column = Oscillogram::Column;
constexpr int W = Oscillogram::kWidth;

/// A loop whose live step draws into an oscillogram.
struct ScopeKey : TestKey {
    ScopeKey()
    {
        hooksWithScope.key = this;
        scope.onShow = [this] { ++shows; };
    }
    struct Hooks : CountingHooks {
        ScopeKey* key = nullptr;
        void liveStep() override
        {
            CountingHooks::liveStep();
            const SamplingLoop& l = key->loop2;
            key->scope.liveStep(l.sinceEventTicks, l.idleTicks, key->decoder.dashThreshold, l.keyDown());
        }
    } hooksWithScope;
    SamplingLoop loop2{run, decoder, hooksWithScope};
    Oscillogram scope;
    int shows = 0;

    void key2(const std::vector<int32_t>& intervals)
    {
        for (int32_t d : intervals) {
            if (d > 0) {
                loop2.keyEdge(true, nowMs);
                nowMs += d;
                loop2.keyEdge(false, nowMs);
            } else {
                nowMs += -d;
                loop2.tick(nowMs);
            }
        }
    }
};

int CountRun(const Oscillogram::Columns& c, Column state, int fromRight)
{
    int n = 0;
    for (int x = W - 1 - fromRight; x >= 0 && c[size_t(x)] == state; --x)
        ++n;
    return n;
}

int Count(const Oscillogram::Columns& c, Column state)
{
    return int(std::count(c.begin(), c.end(), state));
}

TEST(Oscillogram, ADotOf60MsIs60ColumnsAtZoom20And3AtZoom1)
{
    for (auto [zoom, columns] : {std::pair{20, 60}, std::pair{1, 3}, std::pair{10, 5}}) {
        ScopeKey k;
        k.loop2.arm(false);
        k.scope.zoom = zoom;
        k.scope.clear();
        k.key2({60, -40});
        EXPECT_EQ(Count(k.scope.trace, Column::Bright), columns) << "zoom " << zoom;
    }
}

TEST(Oscillogram, ALongPauseStopsScrollingAfter125DarkColumnsAt1400Ms)
{
    ScopeKey k;
    k.loop2.arm(false);
    k.scope.zoom = 10;   // k = 11
    k.scope.clear();
    k.key2({100});   // a dot of the start's unit: the threshold stays 200
    // Bright columns mark where the pause began; count the dark ones after it.
    const Oscillogram::Columns before = k.scope.trace;
    k.key2({-1399});
    const Oscillogram::Columns at1399 = k.scope.trace;
    k.key2({-1, -5000});
    EXPECT_EQ(k.scope.trace, at1399);      // frozen from 1400 ms on
    EXPECT_NE(at1399, before);
    // The bar has moved left by the dark columns drawn since.
    int firstBright = W;
    for (int x = W - 1; x >= 0; --x)
        if (k.scope.trace[size_t(x)] == Column::Bright)
            firstBright = std::min(firstBright, x);
    int lastBright = -1;
    for (int x = 0; x < W; ++x)
        if (k.scope.trace[size_t(x)] == Column::Bright)
            lastBright = x;
    // 125 dark columns drawn; the newest stands twice at the right edge (it
    // is drawn there, then scrolled).
    EXPECT_EQ(W - 1 - lastBright, 125 + 1);
    EXPECT_EQ(lastBright - firstBright + 1, 9);   // 100 ms / 11
}

TEST(Oscillogram, TheCompositeAndTheScreenCopyFallOnDifferentTicks)
{
    ScopeKey k;
    k.loop2.arm(false);
    k.scope.clear();
    k.shows = 0;
    k.loop2.keyEdge(true, k.nowMs);
    k.key2({-25});   // key held 25 ms: copies at 3, 13, 23
    EXPECT_EQ(k.shows, 3);
    // The composite is taken at 20 ms: the column of 22 ms is not in it.
    // (The newest column stands twice until the next one: it is drawn at the
    // right edge and then scrolled.)
    EXPECT_EQ(Count(k.scope.compositeTrace, Column::Bright), 2);
    EXPECT_EQ(Count(k.scope.trace, Column::Bright), 3);
}

TEST(Oscillogram, TheScaleStandsAtOffsetPlusMultiplesOfTheSpacing)
{
    Oscillogram o;
    o.tickSpacing = 10;
    o.tickOffset = 3;
    o.drawScale();
    std::vector<int> xs;
    for (int x = 0; x < W; ++x)
        if (o.scale[size_t(x)])
            xs.push_back(x);
    ASSERT_GE(xs.size(), 3u);
    EXPECT_EQ(xs[0], 3);
    EXPECT_EQ(xs[1], 13);
    EXPECT_EQ(xs[2], 23);
    EXPECT_EQ(xs.back(), 473);
    EXPECT_EQ(xs.size(), 48u);
}

KeyedRun RunOf(const std::vector<int32_t>& entries)
{
    // Entries as send mode records them: through the loop.
    TestKey k;
    std::vector<int32_t> intervals;
    for (size_t i = 1; i < entries.size(); ++i)
        intervals.push_back(i % 2 ? entries[i] : -entries[i]);
    k.key(intervals);
    k.end();
    return k.run;
}

TEST(Oscillogram, StepsThroughTheRunElementByElementNewestAtTheRight)
{
    const KeyedRun run = RunOf({0, 110, 330, 220, 440});
    ASSERT_EQ(run.entries(), (std::vector<int32_t>{0, 110, 330, 220, 440, 440}));
    Oscillogram o;
    o.zoom = 10;   // 11 ms a column
    o.viewIndex = o.shownIndex = uint16_t(run.size() - 1);
    o.stepBack = true;
    ASSERT_TRUE(o.stepOlder(run));   // the final gap at the right edge
    EXPECT_EQ(o.shownIndex, 4);
    // 440 / 11 = 40 columns for the gap, its right end at x = W just
    // outside, so 39 show; then the mark, 220 / 11 = 20 columns.
    EXPECT_EQ(CountRun(o.trace, Column::Dark, 0), 39);
    EXPECT_EQ(CountRun(o.trace, Column::Bright, 39), 20);
    EXPECT_EQ(CountRun(o.trace, Column::Dark, 59), 30);
    ASSERT_TRUE(o.stepOlder(run));
    EXPECT_EQ(o.shownIndex, 3);
    EXPECT_EQ(CountRun(o.trace, Column::Bright, 0), 19);
    // The oldest element that can stand at the right is entry 1; entry 0 is
    // one dark column, dark to the left of it.
    ASSERT_TRUE(o.stepOlder(run));
    ASSERT_TRUE(o.stepOlder(run));
    EXPECT_EQ(o.shownIndex, 1);
    EXPECT_FALSE(o.stepOlder(run));
    EXPECT_EQ(CountRun(o.trace, Column::Bright, 0), 9);
    EXPECT_EQ(Count(o.trace, Column::Bright), 9);
    EXPECT_EQ(Count(o.trace, Column::Dark), W - 9);
    // Newer again, up to entry n - 2 and no further.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(o.stepNewer(run));
    EXPECT_EQ(o.shownIndex, 4);
    EXPECT_FALSE(o.stepNewer(run));
}

TEST(Oscillogram, AnEmptyRunIsNeitherSteppedNorMeasured)
{
    const KeyedRun run;
    Oscillogram o;
    EXPECT_FALSE(o.stepOlder(run));
    EXPECT_FALSE(o.stepNewer(run));
    EXPECT_FALSE(o.redrawForZoom(run));
    EXPECT_FALSE(o.elementAt(100, run));
}

TEST(Oscillogram, TheElementUnderTheMouseIsFoundInTheLayoutOfTheRedraw)
{
    const KeyedRun run = RunOf({0, 100, 300, 300, 1000});
    Oscillogram o;
    o.zoom = 10;
    o.viewIndex = o.shownIndex = uint16_t(run.size() - 1);
    ASSERT_TRUE(o.stepOlder(run));   // shows entries up to 4 (the final gap, 1000 → capped at 7 × 133)
    const int32_t k = o.columnTimeMs();
    const int gap4 = int(run[4] / k), mark3 = int(run[3] / k), gap2 = int(run[2] / k), mark1 = int(run[1] / k);
    EXPECT_EQ(o.elementAt(W - 1, run), 4u);
    EXPECT_EQ(o.elementAt(W - gap4 - mark3 / 2, run), 3u);
    EXPECT_EQ(o.elementAt(W - gap4 - mark3 - gap2 / 2, run), 2u);
    EXPECT_EQ(o.elementAt(W - gap4 - mark3 - gap2 - mark1 / 2, run), 1u);
    EXPECT_FALSE(o.elementAt(5, run));   // left of every element
}

TEST(OscillogramImage, BarsHaveADarkMarginAndTicksAreOrredOverTheLowestThird)
{
    Oscillogram::Columns columns;
    columns.fill(Column::Dark);
    columns[10] = Column::Bright;
    Oscillogram::Ticks ticks{};
    ticks[10] = true;
    ticks[20] = true;
    for (qreal dpr : {1.0, 2.0}) {
        const QImage img = RenderColumns(columns, &ticks, dpr);
        ASSERT_EQ(img.width(), int(W * dpr));
        ASSERT_EQ(img.height(), int(14 * dpr));
        auto at = [&](int x, int y, int dx = 0, int dy = 0) {
            return QColor(img.pixel(int(x * dpr) + dx, int(y * dpr) + dy));
        };
        const int last = int(dpr) - 1;   // the other device pixel of the same logical pixel
        EXPECT_EQ(at(10, 1), oscillogram::kDark);
        EXPECT_EQ(at(10, 2), oscillogram::kBright);
        EXPECT_EQ(at(10, 9, last, last), oscillogram::kBright);
        EXPECT_EQ(at(10, 10), QColor(255, 255, 255));    // red | cyan
        EXPECT_EQ(at(10, 12), QColor(255, 66, 115));     // red | dark, the margin
        EXPECT_EQ(at(20, 9), oscillogram::kDark);
        EXPECT_EQ(at(20, 10, last, last), QColor(255, 66, 115));
        EXPECT_EQ(at(21, 13), oscillogram::kDark);        // one logical pixel wide, sharp
        EXPECT_EQ(at(9, 5, last, 0), oscillogram::kDark);
    }
}

} // namespace
