/*
 * Keeps one state per pixel column and publishes it in two stages: the trace and the ruler setting
 * are copied to the composite, then onShow tells the view. While the user keys, liveStep scrolls
 * the trace; afterwards RedrawTrace rebuilds it from the run, and elementAt repeats that layout to
 * find an element.
 */
#include "keying/Oscillogram.h"

#include <algorithm>

void Oscillogram::composite()
{
    compositeTrace = trace;
    compositeScale = scaleOn;
}

void Oscillogram::show()
{
    if (onShow)
        onShow();
}

void Oscillogram::compositeAndShow()
{
    composite();
    show();
}

void Oscillogram::clear()
{
    trace.fill(Column::Dark);
    compositeAndShow();
}

void Oscillogram::drawScale()
{
    scale.fill(false);
    const int z = std::max<int32_t>(1, tickSpacing);
    for (int i = 0; i <= kWidth / z; ++i) {
        const int x = tickOffset + i * z;
        if (x >= 0 && x < kWidth)
            scale[size_t(x)] = true;
    }
    compositeAndShow();
}

void Oscillogram::liveStep(int32_t sinceEventTicks, int32_t idleTicks, int16_t dashThreshold, bool keyDown)
{
    if (!scopeOn)
        return;
    // During a long pause the trace stands still: never more dark columns
    // than the longest gap the keyed run records.
    if (idleTicks > 7 * int32_t(dashThreshold) && lastColumnDark)
        return;
    const int32_t k = columnTimeMs();
    // At zoom 10, k is 11: a column is added every 11 ticks. A zoom of 21 would divide by zero
    // here.
    if (sinceEventTicks % k == 0) {
        const Column c = keyDown ? Column::Bright : Column::Dark;
        lastColumnDark = !keyDown;
        trace[kWidth - 1] = c;
        std::copy(trace.begin() + 1, trace.end(), trace.begin());
    }
    // The composite and the copy to the screen fall on different ticks of
    // every 10 ms.
    if (sinceEventTicks % 10 == 0)
        composite();
    else if (sinceEventTicks % 10 == 3)
        show();
}

bool Oscillogram::RedrawTrace(const KeyedRun& run)
{
    const size_t n = run.size();
    if (stepBack && viewIndex < 2)
        return false;
    if (viewIndex > n)
        return false;
    const long p = stepBack ? long(viewIndex) - 1 : long(viewIndex) + 1;
    // Entry n - 1 repeats the final interval, so n - 2 is the newest element to show; signed
    // arithmetic keeps this right for short runs.
    if (!stepBack && p > long(n) - 2)
        return false;
    viewIndex = uint16_t(p);
    shownIndex = uint16_t(p);

    // Newest at the right: the element's right end at x = W, just outside.
    const int32_t k = columnTimeMs();
    int32_t x0 = 0;
    for (long e = p; e >= 0; --e) {
        const int32_t c = int32_t(uint16_t(run[size_t(e)])) / k;
        bool edgeReached = false;
        // At k = 11, 110 ms gives c = 10. The pass for m = c paints the column where the older
        // element starts, which then overwrites it.
        for (int32_t m = 0; m <= c; ++m) {
            const int32_t x = kWidth - m - x0;
            if (x < 0) {
                edgeReached = true;
                break;
            }
            if (x < kWidth)
                trace[size_t(x)] = (e % 2) ? Column::Bright : Column::Dark;
        }
        if (edgeReached)
            break;
        if (e == 0) {
            // Columns left of entry 0 may still hold an earlier picture, so they are darkened.
            for (int32_t x = 0; x <= kWidth - c - x0 && x < kWidth; ++x)
                trace[size_t(x)] = Column::Dark;
            break;
        }
        x0 += c;
    }
    compositeAndShow();
    return true;
}

bool Oscillogram::stepOlder(const KeyedRun& run)
{
    viewIndex = shownIndex;
    stepBack = true;
    return RedrawTrace(run);
}

bool Oscillogram::stepNewer(const KeyedRun& run)
{
    viewIndex = shownIndex;
    stepBack = false;
    return RedrawTrace(run);
}

bool Oscillogram::redrawForZoom(const KeyedRun& run)
{
    if (run.empty())
        return false;
    // RedrawTrace steps back by one, so 5 is raised to 6 to draw element 5 again.
    if (viewIndex + 1u < run.size())
        ++viewIndex;
    stepBack = true;
    return RedrawTrace(run);
}

std::optional<size_t> Oscillogram::elementAt(int x, const KeyedRun& run) const
{
    if (shownIndex >= run.size())
        return std::nullopt;
    const int32_t k = columnTimeMs();
    long e = shownIndex;
    int32_t x0 = 0;
    // Each pass leaves e one older than the element just covered, hence the e + 1 below; a column
    // in entry 0 or left of it ends with e at -1.
    while (kWidth - x0 > x && e >= 0) {
        x0 += int32_t(uint16_t(run[size_t(e)])) / k;
        --e;
    }
    if (e < 0)
        return std::nullopt;
    return size_t(e + 1);
}
