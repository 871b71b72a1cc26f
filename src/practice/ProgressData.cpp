/*
 * Turns the stored statistics into bars and a score line for drawing. Pool characters are folded
 * and reduced to one each, then split into practised and unpractised; the first list is sorted and
 * the second appended unsorted, which keeps its pool order.
 */
#include "practice/ProgressData.h"

#include <algorithm>

ProgressData BuildProgressData(const CharStats& stats, std::string_view pool)
{
    ProgressData data;
    const auto shares = stats.recentShares(ProgressData::kBarRuns);
    std::vector<uint8_t> seen;
    std::vector<ProgressBar> unpractised;
    for (char raw : CopyCharacters(pool)) {
        const uint8_t c = CopyFold(uint8_t(raw));
        if (c == kCopyWordBreak || std::find(seen.begin(), seen.end(), c) != seen.end())
            continue;
        seen.push_back(c);
        ProgressBar bar{c, {}};
        if (auto it = shares.find(c); it != shares.end())
            bar.share = it->second;
        (bar.practised() ? data.bars : unpractised).push_back(bar);
    }
    std::stable_sort(data.bars.begin(), data.bars.end(), [](const ProgressBar& a, const ProgressBar& b) {
        // Compares right / sent by cross-multiplying, which avoids rounding; sent is above 0 for
        // the bars sorted here. At equal shares the one with more errors comes first: 4 of 8
        // before 2 of 4.
        const int64_t lhs = int64_t(a.share.right) * b.share.sent;
        const int64_t rhs = int64_t(b.share.right) * a.share.sent;
        if (lhs != rhs)
            return lhs < rhs;
        return a.share.sent - a.share.right > b.share.sent - b.share.right;
    });
    data.bars.insert(data.bars.end(), unpractised.begin(), unpractised.end());

    // The test keeps the unsigned subtraction from wrapping. With 60 runs, first is 10.
    const size_t first = stats.runs.size() > ProgressData::kLineRuns ? stats.runs.size() - ProgressData::kLineRuns : 0;
    for (size_t i = first; i < stats.runs.size(); ++i) {
        const ScoredRun& run = stats.runs[i];
        data.scores.push_back(run.sent > 0 ? 100.0 * run.right / run.sent : 0.0);
    }
    return data;
}
