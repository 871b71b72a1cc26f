#pragma once
// "Weak characters first": the group generators draw the characters of the
// pool with weights raised for the characters copied worst.
//
// The pool stays what the learner chose; only the chance of each of its
// places changes. A place weighs
//     4 + round(12 × (1 − share)),   share = (right + 1) / (sent + 2),
// so a character always copied right tends to 4, one never copied right to
// 16, and one without a scored copy yet (share ½) weighs 10: up to four
// times as often as a character that is known well. A character the pool
// holds k times keeps k places, so the pool's own repetitions still count.
//
// Off, a draw is exactly the designed one: one Random(length of the pool).
// On, it is one Random(sum of the weights), so a run stays reproducible
// from its seed either way.

#include "practice/CharStats.h"

#include <cstdint>
#include <map>
#include <string_view>

class WeakCharacterWeighting {
public:
    /// The weight of a character known perfectly and of one never copied right.
    static constexpr int kLeastWeight = 4;
    static constexpr int kMostWeight = 16;
    /// Runs whose shares count; a character not sent in them uses its totals.
    static constexpr size_t kRecentRuns = 10;

    /// Draws weighted only while this is set (the "weak characters first" option).
    bool on = false;

    /// Shares right per folded character.
    void setShares(std::map<uint8_t, RightOfSent> shares) { shares_ = std::move(shares); }
    /// The shares of the last kRecentRuns runs, totals for characters not in them.
    void setShares(const CharStats& stats);

    /// The weight of one place holding `character`.
    int weight(uint8_t character) const;

    /// The 0-based place of `pool` to draw. `random(n)` must give a uniform
    /// integer 0..n-1 (the run's Random). An empty pool gives 0.
    template <class RandomFn>
    int32_t drawPlace(std::string_view pool, RandomFn&& random) const
    {
        const int32_t length = int32_t(pool.size());
        if (!on || length == 0)
            return random(length);
        int32_t total = 0;
        for (char c : pool)
            total += weight(uint8_t(c));
        int32_t r = random(total);
        for (int32_t i = 0; i < length; ++i) {
            r -= weight(uint8_t(pool[size_t(i)]));
            if (r < 0)
                return i;
        }
        return length - 1;
    }

private:
    std::map<uint8_t, RightOfSent> shares_;
};
