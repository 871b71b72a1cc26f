#pragma once
// What the progress view draws: per character of the current pool, the
// share copied right over the last runs, worst first; and the score of the
// last runs in the order they were practised.

#include "practice/CharStats.h"

#include <cstdint>
#include <string_view>
#include <vector>

struct ProgressBar {
    uint8_t character = 0;      ///< folded
    RightOfSent share;          ///< over the last runs; sent 0 when not practised in them

    bool practised() const { return share.sent > 0; }
    double percent() const { return share.sent > 0 ? 100.0 * share.right / share.sent : 0.0; }
};

struct ProgressData {
    /// Runs the bars cover.
    static constexpr size_t kBarRuns = 10;
    /// Runs the score line covers.
    static constexpr size_t kLineRuns = 50;

    /// One bar per character of the pool (each once, case folded, blanks
    /// left out), worst first; characters not practised in the last runs at
    /// the end, in pool order.
    std::vector<ProgressBar> bars;
    /// Scores of the last runs in percent, oldest first.
    std::vector<double> scores;
};

ProgressData BuildProgressData(const CharStats& stats, std::string_view pool);
