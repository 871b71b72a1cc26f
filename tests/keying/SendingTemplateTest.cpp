// The sending template: twenty items, callsigns built by the practice
// patterns in lower case, groups drawn with the set choice of the generator.

#include "keying/SendingTemplate.h"
#include "practice/RunRandom.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <vector>

namespace {

// Splits at whitespace, so trailing or doubled spaces leave no empty items. Spacing therefore has
// to be checked on the raw text, and item[0] is valid for each item returned.
std::vector<std::string> Items(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> items;
    for (std::string item; in >> item;)
        items.push_back(item);
    return items;
}

TEST(SendingTemplate, CallsignsAreLowerCaseWithTheSuffixesAboutOneInTwentyAndOneInTen)
{
    // One generator runs through all 200 templates, so each continues the random sequence instead
    // of repeating the first.
    RunRandom random(7);
    int slashDigit = 0, slashP = 0, total = 0;
    for (int run = 0; run < 200; ++run) {
        const std::string text = BuildCallsignTemplate(random);
        ASSERT_EQ(text.back(), ' ');
        ASSERT_EQ(text.find("  "), std::string::npos);
        const std::vector<std::string> items = Items(text);
        ASSERT_EQ(items.size(), 20u);
        for (const std::string& item : items) {
            ++total;
            EXPECT_LE(item.size(), 10u) << item;
            for (char c : item)
                EXPECT_TRUE(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c))
                            || c == '/')
                    << item;
            EXPECT_NE(item[0], 'q') << item;   // a 'B' place never gives Q (nor a digit 0 in "B11")
            // The length test comes first because n is unsigned: for a one-character item n - 2
            // would wrap to a huge index. Only the last two characters count, so an item ending in
            // "/5/p" would add to slashP alone.
            const size_t n = item.size();
            if (n >= 2 && item[n - 2] == '/' && std::isdigit(static_cast<unsigned char>(item[n - 1])))
                ++slashDigit;
            if (n >= 2 && item.compare(n - 2, 2, "/p") == 0)
                ++slashP;
        }
    }
    // Over 200 × 20 = 4000 items the tolerances accept about 140 to 260 digit suffixes and 320 to
    // 480 of "/p".
    EXPECT_NEAR(double(slashDigit) / total, 0.05, 0.015);
    EXPECT_NEAR(double(slashP) / total, 0.10, 0.02);
}

TEST(SendingTemplate, GroupsComeFromTheChosenSetAsTheGeneratorChoosesIt)
{
    // The pools share no character, so each character of a group shows which set it came from.
    CharacterPools pools{"abc", "123"};
    RunRandom random(3);
    {
        SetSelection only1{true, false, false, 20};
        for (const std::string& g : Items(BuildGroupTemplate(pools, only1, random))) {
            EXPECT_EQ(g.size(), 5u);
            EXPECT_EQ(g.find_first_not_of("abc"), std::string::npos) << g;
        }
    }
    {
        SetSelection mixedAll2{true, true, false, 100};   // a share of 100 always gives set 2
        for (const std::string& g : Items(BuildGroupTemplate(pools, mixedAll2, random)))
            EXPECT_EQ(g.find_first_not_of("123"), std::string::npos) << g;
    }
    {
        // Separate: all five of a group from one set, the set drawn anew after each.
        SetSelection separate{true, false, true, 50};
        int groupsOf2 = 0;
        const std::vector<std::string> groups = Items(BuildGroupTemplate(pools, separate, random));
        ASSERT_EQ(groups.size(), 20u);
        for (const std::string& g : groups) {
            // A group such as "ab1ca" makes both flags false, which is how mixing within a group
            // is caught.
            const bool from1 = g.find_first_not_of("abc") == std::string::npos;
            const bool from2 = g.find_first_not_of("123") == std::string::npos;
            EXPECT_TRUE(from1 || from2) << g;
            groupsOf2 += from2;
        }
        // A set drawn just once for the whole template would give 0 or 20 here, so both bounds are
        // strict.
        EXPECT_GT(groupsOf2, 0);
        EXPECT_LT(groupsOf2, 20);
    }
}

} // namespace
