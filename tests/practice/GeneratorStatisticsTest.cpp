// The random practice texts over long seeded runs (tens of thousands of
// draws): shares, weights and the rules of letter groups and callsigns, as
// tables with their tolerances.

#include "practice/HeadlessPractice.h"

#include "platform/VirtualTimerService.h"
#include "support/RecordingBus.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

/// An hour at 600 BpM: about 30 000 characters.
std::string longRun(PracticeMode mode, uint64_t seed, const std::function<void(HeadlessPractice&)>& setUp = {})
{
    VirtualTimerService timers{0};
    RecordingBus bus{&timers};
    HeadlessPractice p{timers, bus};
    p.speedBpm = 600;
    p.durationSec = 3600;
    if (setUp)
        setUp(p);
    std::string text;
    p.transcript = &text;
    EXPECT_EQ(p.run(mode, seed), RunEnd::Completed);
    return text;
}

std::vector<std::string> groupsOf(const std::string& text)
{
    std::vector<std::string> groups;
    std::istringstream in(text);
    for (std::string g; in >> g;)
        groups.push_back(g);
    return groups;
}

bool isVowel(char c)
{
    return std::string_view("aeiouy").find(c) != std::string_view::npos;
}

} // namespace

TEST(GeneratorStatistics, TheShareOfSet2)
{
    // Set 2 is drawn when Random(100) <= share: a share of S percent gives
    // S + 1 percent, and 100 always set 2. Mixed chooses per character,
    // separate per group (all five characters from one set).
    struct Case {
        const char* selection;
        int share;
        double expected;
    };
    const Case cases[] = {
        {"mixed", 0, 0.01},     {"mixed", 20, 0.21},    {"mixed", 50, 0.51},    {"mixed", 100, 1.0},
        {"separate", 20, 0.21}, {"separate", 75, 0.76},
    };
    std::printf("  selection share  set-2 share (expected)  characters\n");
    for (const Case& c : cases) {
        const bool mixed = std::string_view(c.selection) == "mixed";
        const std::string text = longRun(PracticeMode::CharacterGroups, 1000 + uint64_t(c.share), [&](HeadlessPractice& p) {
            p.fields.text[FieldLetters] = "abc";
            p.fields.text[FieldDigits] = "123";
            p.fields.set1 = {true, false, false, false, false};
            p.fields.set2 = {false, false, true, false, false};
            p.setButtons = mixed ? std::array<bool, 4>{false, false, false, true}
                                 : std::array<bool, 4>{false, false, true, false};
            p.share = c.share;
        });
        int set2 = 0, total = 0;
        for (char ch : text) {
            if (ch == ' ')
                continue;
            ++total;
            set2 += ch >= '1' && ch <= '3';
        }
        const double share = double(set2) / total;
        std::printf("  %-9s %5d  %.4f (%.2f)          %d\n", c.selection, c.share, share, c.expected, total);
        EXPECT_GT(total, 15000);
        EXPECT_NEAR(share, c.expected, 0.012) << c.selection << " " << c.share;
        if (!mixed) {
            for (const std::string& g : groupsOf(text)) {
                const bool digits = g[0] >= '1' && g[0] <= '3';
                for (char ch : g)
                    ASSERT_EQ(ch >= '1' && ch <= '3', digits) << "a group mixes the sets: " << g;
            }
        }
    }
}

TEST(GeneratorStatistics, TheLessonWeightsOfANewLesson)
{
    // Lesson 3 with its characters stressed: pool 1 is e l v a s q t and
    // twenty more t (27 characters), pool 2 is 0 2, twenty more 2 and
    // twenty-one = (43 characters).
    LessonTable lessons;
    const PoolFields fields = ApplyLesson(lessons, 3, true, "\xE4\xF6\xFC");
    struct Case {
        std::array<bool, 4> set;
        std::map<char, double> expected;
    };
    const Case cases[] = {
        {{true, false, false, false},
         {{'e', 1 / 27.}, {'l', 1 / 27.}, {'v', 1 / 27.}, {'a', 1 / 27.}, {'s', 1 / 27.}, {'q', 1 / 27.}, {'t', 21 / 27.}}},
        {{false, true, false, false}, {{'0', 1 / 43.}, {'2', 21 / 43.}, {'=', 21 / 43.}}},
    };
    std::printf("  char  share   expected\n");
    for (const Case& c : cases) {
        const std::string text = longRun(PracticeMode::CharacterGroups, 77, [&](HeadlessPractice& p) {
            p.fields = fields;
            p.setButtons = c.set;
        });
        std::map<char, int> counts;
        int total = 0;
        for (char ch : text) {
            if (ch != ' ') {
                ++counts[ch];
                ++total;
            }
        }
        EXPECT_EQ(counts.size(), c.expected.size());
        for (auto [ch, expected] : c.expected) {
            const double share = double(counts[ch]) / total;
            std::printf("  %c     %.4f  %.4f\n", ch, share, expected);
            EXPECT_NEAR(share, expected, 0.01) << ch;
        }
    }
}

TEST(GeneratorStatistics, LetterGroupsAlternateVowelsAndConsonantsByTheirWeights)
{
    const std::string text = longRun(PracticeMode::LetterGroups, 5);
    const std::vector<std::string> groups = groupsOf(text);
    ASSERT_GT(groups.size(), 4000u);
    std::map<char, int> consonants, vowels;
    int nConsonants = 0, nVowels = 0;
    for (size_t i = 0; i < groups.size(); ++i) {
        const std::string& g = groups[i];
        ASSERT_EQ(g.size(), 5u);
        // The toggle runs on across groups: they begin alternately with a
        // consonant and with a vowel (the run's first with a consonant).
        EXPECT_EQ(isVowel(g[0]), i % 2 == 1) << g;
        for (size_t k = 0; k < g.size(); ++k) {
            if (k > 0) {
                ASSERT_NE(isVowel(g[k]), isVowel(g[k - 1])) << "two vowels or consonants side by side: " << g;
            }
            if (isVowel(g[k])) {
                ++vowels[g[k]];
                ++nVowels;
            } else {
                ++consonants[g[k]];
                ++nConsonants;
            }
        }
    }
    std::map<char, int> weight;
    for (char c : PracticeRun::kWeightedConsonants)
        ++weight[c];
    for (auto [c, w] : weight)
        EXPECT_NEAR(double(consonants[c]) / nConsonants, w / 90.0, 0.006) << c;
    EXPECT_EQ(consonants.size(), weight.size());
    for (char v : std::string_view("aeiou"))
        EXPECT_NEAR(double(vowels[v]) / nVowels, 5 / 26.0, 0.012) << v;
    EXPECT_NEAR(double(vowels['y']) / nVowels, 1 / 26.0, 0.005);
}

TEST(GeneratorStatistics, CallsignsFollowTheirPatterns)
{
    const std::string text = longRun(PracticeMode::PseudoCallsigns, 11);
    const std::vector<std::string> calls = groupsOf(text);
    ASSERT_GT(calls.size(), 3000u);
    int portable = 0, slashDigit = 0, digitFirst = 0, ten = 0;
    std::map<char, int> letters;
    int nLetters = 0;
    for (const std::string& c : calls) {
        ASSERT_GE(c.size(), 4u);
        ASSERT_LE(c.size(), 10u);
        ten += c.size() == 10;
        if (c.size() > 2 && c.substr(c.size() - 2) == "/p")
            ++portable;
        else if (c.size() > 2 && c[c.size() - 2] == '/' && std::isdigit(uint8_t(c.back())))
            ++slashDigit;
        if (std::isdigit(uint8_t(c[0]))) {
            ++digitFirst;
        } else {
            EXPECT_NE(c[0], 'Q') << "a 'B' position gave Q: " << c;
        }
        // The prefix after a '/' inside the call ("Bb/Bbzbb") is a 'B' too.
        const size_t slash = c.find('/');
        if (slash == 2 && c.size() >= 8 && std::isalpha(uint8_t(c[3]))) {
            EXPECT_NE(c[3], 'Q') << c;
        }
        // "B11bb" and "B11bbb": two digits 1..9 after one letter.
        if (std::isalpha(uint8_t(c[0])) && std::isdigit(uint8_t(c[1])) && std::isdigit(uint8_t(c[2]))) {
            EXPECT_NE(c[1], '0') << c;
            EXPECT_NE(c[2], '0') << c;
        }
        for (char ch : c) {
            if (ch >= 'A' && ch <= 'Z') {
                ++letters[ch];
                ++nLetters;
            }
        }
    }
    const double n = double(calls.size());
    std::printf("  callsigns %zu: /p %.4f (0.10), /digit %.4f (0.05), digit first %.4f (%.4f), 10 long %d\n",
                calls.size(), portable / n, slashDigit / n, digitFirst / n, 3 / 27.0, ten);
    EXPECT_NEAR(portable / n, 0.10, 0.015);
    EXPECT_NEAR(slashDigit / n, 0.05, 0.01);
    EXPECT_NEAR(digitFirst / n, 3 / 27.0, 0.015);
    EXPECT_GT(ten, 0);
    // The letters are uniform, except that a 'B' position gives D for Q:
    // Q is rarer than the others (a quarter of the letters are at 'B'
    // positions) and D more frequent.
    for (char ch = 'A'; ch <= 'Z'; ++ch) {
        if (ch == 'Q' || ch == 'D')
            continue;
        EXPECT_NEAR(double(letters[ch]) / nLetters, 1 / 26.0, 0.008) << ch;
    }
    EXPECT_LT(letters['Q'], letters['A'] * 85 / 100);
    EXPECT_GT(letters['D'], letters['A'] * 105 / 100);
}
