#pragma once
// The oscillogram of send mode: a strip in which every key-down interval is a
// bright bar and every key-up interval dark, scrolling from right to left
// while the user keys; afterwards stepped through the keyed run element by
// element, zoomed, and measured with the mouse. A ruler of red ticks can lie
// over it.
//
// The three pictures of the strip (trace, scale, and what is shown) are kept
// as one state per pixel column; OscillogramImage draws them.

#include "keying/KeyedRun.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class Oscillogram {
public:
    static constexpr int kWidth = 474;
    static constexpr int kHeight = 14;

    enum class Column : uint8_t { Dark, Bright };
    using Columns = std::array<Column, kWidth>;
    using Ticks = std::array<bool, kWidth>;

    /// Called when the composite is copied to the view.
    std::function<void()> onShow;

    // Settings, from the page's controls.
    bool scopeOn = true;        ///< ckbOszi: the live trace is drawn
    bool scaleOn = true;        ///< ckbSkala: the ruler lies over the trace
    int32_t zoom = 10;          ///< spnZoomOszi, 1..20
    int32_t tickSpacing = 10;   ///< spnZoomSkala, Z, pixels
    int32_t tickOffset = 0;     ///< spnSkala, S, pixels

    /// Milliseconds per pixel column: 21 - zoom.
    int32_t columnTimeMs() const { return 21 - zoom; }

    /// The start of send mode: the trace dark over its whole width, shown.
    void clear();
    /// The ruler drawn anew from Z and S, then composite and show.
    void drawScale();
    /// Composite (the trace, the ruler over it if on), then show.
    void compositeAndShow();

    /// One tick of the live trace, after the sampling counters of the tick.
    void liveStep(int32_t sinceEventTicks, int32_t idleTicks, int16_t dashThreshold, bool keyDown);

    /// Draws the keyed run ending at the element one older (stepBack) or one
    /// newer than viewIndex. False when there is nothing to draw.
    bool RedrawTrace(const KeyedRun& run);
    /// The two halves of the stepping button: one element older / newer.
    bool stepOlder(const KeyedRun& run);
    bool stepNewer(const KeyedRun& run);
    /// The same element drawn again with the current zoom.
    bool redrawForZoom(const KeyedRun& run);

    /// The index of the element under pixel column `x` in the layout of the
    /// last redraw, or nothing.
    std::optional<size_t> elementAt(int x, const KeyedRun& run) const;

    Columns trace{};            ///< traceBitmap
    Ticks scale{};              ///< scaleBitmap: columns with a tick
    Columns compositeTrace{};   ///< compositeBitmap: the trace ...
    bool compositeScale = false;   ///< ... with the ruler over it
    bool lastColumnDark = true;
    uint16_t viewIndex = 0;
    uint16_t shownIndex = 0;
    bool stepBack = false;

private:
    void composite();
    void show();
};
