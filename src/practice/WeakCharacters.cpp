/*
 * Turns copy statistics into draw weights; weight() reads the shares stored by the last setShares,
 * so newer statistics count only after another call.
 */
#include "practice/WeakCharacters.h"

#include "practice/CopyScore.h"

void WeakCharacterWeighting::setShares(const CharStats& stats)
{
    std::map<uint8_t, RightOfSent> shares = stats.recentShares(kRecentRuns);
    for (const auto& [c, counts] : stats.totals) {
        // Recent shares win over totals; a character never sent gets no entry here.
        if (!shares.count(c) && counts.sent > 0)
            shares[c] = {counts.right, counts.sent};
    }
    shares_ = std::move(shares);
}

int WeakCharacterWeighting::weight(uint8_t character) const
{
    RightOfSent s;
    if (auto it = shares_.find(CopyFold(character)); it != shares_.end())
        s = it->second;
    // 4 + round(12 × (1 − (right + 1) / (sent + 2))), in integers:
    // 12 × (sent + 1 − right) / (sent + 2), rounded half up.
    const int64_t numerator = 12 * (int64_t(s.sent) + 1 - s.right);
    const int64_t denominator = int64_t(s.sent) + 2;
    // With 9 right of 10 sent, (2 × 24 + 12) / (2 × 12) gives 2 after truncation, so the weight is
    // 6.
    return kLeastWeight + int((2 * numerator + denominator) / (2 * denominator));
}
