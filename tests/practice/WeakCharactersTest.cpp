// "Weak characters first": the weights and the draws over many seeded runs.

#include "practice/WeakCharacters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>

namespace {

// A seeded uniform Random(n), as a run draws it.
class SeededRandom {
public:
    explicit SeededRandom(uint64_t seed) : engine_(seed) {}
    int32_t Random(int32_t n) { return n <= 1 ? 0 : std::uniform_int_distribution<int32_t>(0, n - 1)(engine_); }

private:
    std::mt19937_64 engine_;
};

TEST(WeakCharacters, WeightsFollowTheShareRight)
{
    WeakCharacterWeighting w;
    w.setShares({{'a', {98, 98}}, {'b', {0, 98}}, {'c', {5, 10}}, {'+', {0, 3}}});
    EXPECT_EQ(w.weight('a'), 4);    // 12 × 1/100 rounds to 0
    EXPECT_EQ(w.weight('b'), 16);   // 12 × 99/100 rounds to 12
    EXPECT_EQ(w.weight('c'), 10);   // half right
    EXPECT_EQ(w.weight('x'), 10);   // never scored: as half right
    EXPECT_EQ(w.weight('A'), 4);    // case does not matter
    EXPECT_EQ(w.weight('+'), 14);   // 12 × 4/5 = 9.6
}

TEST(WeakCharacters, SharesComeFromTheLastRunsThenTheTotals)
{
    CharStats stats;
    stats.addRun(ScoreCopy("kkkkkkkkkk", "mmmmmmmmmm"), "old", 0);   // k weak long ago
    for (int i = 0; i < 10; ++i)
        stats.addRun(ScoreCopy("ee", "ee"), std::to_string(i), 0);
    WeakCharacterWeighting w;
    w.setShares(stats);
    EXPECT_EQ(w.weight('e'), 4 + 1);   // 20 of 20 in the last ten runs: 12 × 1/22
    EXPECT_EQ(w.weight('k'), 15);      // not in the last ten: its totals, 0 of 10
    stats.addRun(ScoreCopy("kkkkkkkkkk", "kkkkkkkkkk"), "now", 0);
    w.setShares(stats);
    EXPECT_EQ(w.weight('k'), 5);       // the last runs speak first
}

TEST(WeakCharacters, OffDrawsAreTheDesignedDraws)
{
    WeakCharacterWeighting w;
    w.setShares({{'a', {0, 50}}});
    const std::string pool = "abcdefghijklmnopqrstuvwxyz";
    SeededRandom weighted(4711), designed(4711);
    for (int i = 0; i < 20000; ++i) {
        const int32_t place = w.drawPlace(pool, [&](int32_t n) { return weighted.Random(n); });
        ASSERT_EQ(place, designed.Random(int32_t(pool.size()))) << "draw " << i;
    }
}

TEST(WeakCharacters, OnTheWeakCharactersComeMoreOftenAndOnlyPoolCharacters)
{
    // e and t copied well, k and m badly, q never practised; 'e' twice in
    // the pool keeps its double chance.
    WeakCharacterWeighting w;
    w.on = true;
    w.setShares({{'e', {200, 200}}, {'t', {190, 200}}, {'k', {20, 200}}, {'m', {0, 200}}});
    const std::string pool = "eetkmq";
    constexpr int kDraws = 60000;
    for (uint64_t seed : {1u, 99u, 20261220u}) {
        SeededRandom random(seed);
        std::map<char, int> seen;
        for (int i = 0; i < kDraws; ++i) {
            const int32_t place = w.drawPlace(pool, [&](int32_t n) { return random.Random(n); });
            ASSERT_GE(place, 0);
            ASSERT_LT(place, int32_t(pool.size()));
            ++seen[pool[size_t(place)]];
        }
        EXPECT_EQ(seen.size(), 5u);   // only pool characters, all of them
        // Expected shares of the draws: weights e 4 (twice), t 5, k 15, m 16, q 10; sum 54.
        const std::map<char, double> expected = {
            {'e', 8.0 / 54}, {'t', 5.0 / 54}, {'k', 15.0 / 54}, {'m', 16.0 / 54}, {'q', 10.0 / 54}};
        for (const auto& [c, p] : expected) {
            // Five standard deviations of a binomial count of 60000 draws.
            const double sd = std::sqrt(kDraws * p * (1 - p));
            EXPECT_NEAR(seen[c], kDraws * p, 5 * sd) << c << " seed " << seed;
        }
        EXPECT_GT(seen['m'], 3 * seen['e'] / 2);   // the weakest far above the best (per place 4×)
        EXPECT_GT(seen['k'], seen['q']);
    }
}

} // namespace
