// "Weak characters first" in whole character-group runs: off, a run is the
// designed run of its seed; on, tens of thousands of draws bring the weak
// characters more often and nothing but the pool's characters.

#include "practice/HeadlessPractice.h"
#include "practice/WeakCharacters.h"

#include "platform/VirtualTimerService.h"
#include "support/RecordingBus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// One run of five-character groups from set 1 only, `pool`, at 600 BpM.
std::string groupRun(const std::string& pool, uint64_t seed, const WeakCharacterWeighting* weighting,
                     int32_t seconds)
{
    VirtualTimerService timers{0};
    RecordingBus bus{&timers};
    HeadlessPractice practice{timers, bus};
    practice.speedBpm = 600;
    practice.durationSec = seconds;
    practice.fields.text[FieldLetters] = pool;
    practice.fields.set1 = {true, false, false, false, false};
    practice.fields.set2 = {false, false, false, false, false};
    practice.weighting = weighting;
    RunRandom random(seed);
    EXPECT_EQ(practice.run(PracticeMode::CharacterGroups, random), RunEnd::Completed);
    return practice.log.text();
}

TEST(WeakCharactersRun, OffTheRunIsTheDesignedRunOfItsSeed)
{
    WeakCharacterWeighting off;
    off.setShares({{'e', {0, 100}}});   // shares that would matter if it were on
    for (uint64_t seed : {3u, 1234u}) {
        const std::string designed = groupRun("abcdefghijklmnopqrstuvwxyz", seed, nullptr, 30);
        ASSERT_GT(designed.size(), 200u);
        EXPECT_EQ(groupRun("abcdefghijklmnopqrstuvwxyz", seed, &off, 30), designed) << seed;
        WeakCharacterWeighting on = off;
        on.on = true;
        EXPECT_NE(groupRun("abcdefghijklmnopqrstuvwxyz", seed, &on, 30), designed) << seed;
    }
}

TEST(WeakCharactersRun, OnTheWeakCharactersComeMoreOftenAndOnlyPoolCharacters)
{
    WeakCharacterWeighting weighting;
    weighting.on = true;
    // e and t copied well, k and m badly; q never scored. e is twice in the pool.
    weighting.setShares({{'e', {200, 200}}, {'t', {190, 200}}, {'k', {20, 200}}, {'m', {0, 200}}});
    const std::string pool = "eetkmq";
    std::map<char, int> seen;
    int draws = 0;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        const std::string log = groupRun(pool, seed, &weighting, 300);
        for (char c : log) {
            if (c == ' ' || c == '\r' || c == '\n' || c == '[' || c == ']' || c == 'A' || c == 'R')
                continue;   // blanks, line ends and the end sign [AR]
            ++seen[c];
            ++draws;
        }
    }
    ASSERT_GT(draws, 20000);
    EXPECT_EQ(seen.size(), 5u) << "only the pool's characters";
    // Weights per place: e 4 (two places), t 5, k 15, m 16, q 10 of 54.
    const std::map<char, double> expected = {
        {'e', 8.0 / 54}, {'t', 5.0 / 54}, {'k', 15.0 / 54}, {'m', 16.0 / 54}, {'q', 10.0 / 54}};
    for (const auto& [c, p] : expected) {
        const double sd = std::sqrt(draws * p * (1 - p));
        EXPECT_NEAR(seen[c], draws * p, 5 * sd) << c;
    }
    // Without the weighting e would come twice as often as m.
    EXPECT_GT(seen['m'], seen['e'] * 3 / 2);
}

} // namespace
