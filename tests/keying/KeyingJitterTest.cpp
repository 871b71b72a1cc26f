// Generated keyings: random groups keyed at 40 to 200 BpM with the timing
// jitter of a human hand, decoded through the sampling loop.
//
// Jitter model: every mark and every gap lasts its standard duration (dot 1,
// dash 3, element gap 1, character gap 3, word gap 7 units of 6000 / BpM ms)
// times (1 + e), e drawn from a normal distribution with a standard deviation
// of 10 %, clipped to ±30 %, rounded to whole milliseconds. A human sender
// at a steady speed stays well inside that.

#include "KeyingTestSupport.h"
#include "support/SenderModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <random>

namespace {

std::vector<int32_t> JitteredKeying(const MorseTables& tables, const std::string& text, int32_t bpm,
                                    double sigma, std::mt19937& rng)
{
    const double unitMs = 6000.0 / bpm;
    std::normal_distribution<double> jitter(0.0, sigma);
    auto duration = [&](double units) {
        const double e = std::clamp(jitter(rng), -3 * sigma, 3 * sigma);
        return std::max<int32_t>(1, int32_t(std::lround(units * unitMs * (1.0 + e))));
    };
    std::vector<int32_t> out;
    for (char c : text) {
        if (c == ' ') {
            out.back() = -duration(7);
            continue;
        }
        for (char s : tables.pattern(uint8_t(c)).view()) {
            out.push_back(duration(s == '-' ? 3 : 1));
            out.push_back(-duration(1));
        }
        out.back() = -duration(3);
    }
    return out;
}

std::string RandomGroupsFrom(int groups, std::mt19937& rng)
{
    static const std::string kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uniform_int_distribution<size_t> pick(0, kChars.size() - 1);
    std::string text;
    for (int g = 0; g < groups; ++g) {
        for (int i = 0; i < 5; ++i)
            text += kChars[pick(rng)];
        text += ' ';
    }
    return text;
}

std::string Trimmed(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Keys `text` and returns what the decoder logged, the last character ended
// by the pause after it.
std::string KeyAndDecode(TestKey& k, const std::vector<int32_t>& keying)
{
    k.key(keying);
    k.wait(20000);
    return Trimmed(k.display.log);
}

// The fewest edits between `a` and the best-fitting start of `b`.
size_t EditDistanceToSomePrefix(const std::string& a, const std::string& b)
{
    const std::vector<size_t> row = EditDistanceRow(a, b);
    return *std::min_element(row.begin(), row.end());
}

std::string Reversed(std::string s)
{
    std::reverse(s.begin(), s.end());
    return s;
}

// The errors in `decoded` against the end of what was sent: `decoded` is
// fitted to the tail of `sent` that matches it best.
size_t ErrorsAgainstTail(const std::string& decoded, const std::string& sent)
{
    return EditDistanceToSomePrefix(Reversed(decoded), Reversed(sent));
}

std::string WithoutSpaces(std::string s)
{
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

// 60 groups of five at each speed. The threshold starts at 60 BpM; the errors
// are counted from the first character shown once the speed display has come
// within 20 % of the sender's speed (the column "adapted after"). Characters: the edits between what was
// decoded from then on and the end of what was sent, blanks left out; word
// spaces: the further edits the blanks add.
TEST(KeyingJitter, GroupsKeyedAt40To200BpmDecodeWithFewErrorsOnceAdapted)
{
    std::cout << "  BpM  jitter  adapted after  characters  wrong  CER      word spaces  lost\n";
    for (double sigma : {0.05, 0.10}) {
        for (int32_t bpm : {40, 60, 80, 100, 120, 150, 200}) {
            std::mt19937 rng(uint32_t(1000 + bpm));
            const std::string text = Trimmed(RandomGroupsFrom(60, rng));
            TestKey k;
            const std::string decoded = KeyAndDecode(k, JitteredKeying(k.tables, text, bpm, sigma, rng));
            size_t from = decoded.size();
            for (size_t i = 0; i < k.display.speeds.size(); ++i) {
                if (std::abs(k.display.speeds[i] - bpm) <= bpm / 5) {
                    from = k.display.logSizeAtSpeed[i];
                    break;
                }
            }
            const std::string measured = decoded.substr(std::min(from, decoded.size()));
            const size_t wrong = ErrorsAgainstTail(WithoutSpaces(measured), WithoutSpaces(text));
            const size_t withSpaces = ErrorsAgainstTail(measured, text);
            const size_t spaces = size_t(std::count(measured.begin(), measured.end(), ' '));
            const size_t lostSpaces = withSpaces > wrong ? withSpaces - wrong : 0;
            const size_t characters = measured.size() - spaces;
            std::cout << std::setw(5) << bpm << std::setw(6) << int(sigma * 100) << " %" << std::setw(10) << from
                      << " ch" << std::setw(11) << characters << std::setw(7) << wrong << "  " << std::fixed
                      << std::setprecision(2) << std::setw(5) << 100.0 * double(wrong) / double(characters)
                      << " %" << std::setw(10) << spaces << std::setw(8) << lostSpaces << "\n";
            // From the start's 60 BpM the decoder locks onto the sender
            // within the first two characters.
            EXPECT_LE(from, 2u) << bpm << " BpM: " << decoded;
            EXPECT_LE(wrong, characters / 100) << bpm << " BpM: " << decoded;
        }
    }
}

// A sender who speeds up by half or slows down to half is followed within
// three characters.
TEST(KeyingJitter, TheThresholdFollowsASpeedChangeWithinAFewCharacters)
{
    const std::pair<int32_t, int32_t> changes[] = {{60, 80}, {80, 60}, {60, 90}, {90, 60}, {100, 150},
                                                   {150, 100}, {120, 60}, {170, 100}, {200, 100}};
    for (auto [from, to] : changes) {
        std::mt19937 rng(uint32_t(from * 1000 + to));
        const std::string first = RandomGroupsFrom(4, rng);
        const std::string second = Trimmed(RandomGroupsFrom(4, rng));
        TestKey k;
        k.key(JitteredKeying(k.tables, first, from, 0.05, rng));
        const size_t before = k.display.speeds.size();
        k.key(JitteredKeying(k.tables, second, to, 0.05, rng));
        k.wait(20000);
        // The speeds shown after each character of the second part.
        const std::vector<int32_t> after(k.display.speeds.begin() + long(before), k.display.speeds.end());
        ASSERT_GE(after.size(), 10u) << from << " -> " << to;
        const auto settled = std::find_if(after.begin(), after.end(),
                                          [to](int32_t v) { return std::abs(v - to) <= to / 5; });
        EXPECT_LE(settled - after.begin(), 3) << from << " -> " << to;
        for (auto it = settled; it != after.end(); ++it)
            EXPECT_NEAR(*it, to, to / 5.0) << from << " -> " << to;
        EXPECT_LE(ErrorsAgainstTail(Trimmed(k.display.log).substr(k.display.logSizeAtSpeed[before]), second), 2u) << from << " -> " << to << ": " << k.display.log;
    }
}

} // namespace
