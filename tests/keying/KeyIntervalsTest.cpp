// Keyed intervals read and decoded one at a time: the clock holds only the
// next edges however long the input, each word is decoded as its intervals
// arrive, and a line that never ends is refused instead of filling memory.

#include "keying/KeyIntervals.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

/// "paris" at a unit of `unitMs`, followed by a word space.
std::vector<int32_t> paris(int32_t unitMs)
{
    const int32_t u = unitMs;
    return {u, -u, 3 * u, -u, 3 * u, -u, u, -3 * u,   // p
            u, -u, 3 * u, -3 * u,                     // a
            u, -u, 3 * u, -u, u, -3 * u,              // r
            u, -u, u, -3 * u,                         // i
            u, -u, u, -u, u, -7 * u};                 // s
}

} // namespace

TEST(KeyIntervalDecoder, KeysEachMarkAsItComesWithAShortQueue)
{
    KeyIntervalDecoder decoder;
    size_t mostScheduled = 0;
    const int words = 3000;
    for (int w = 0; w < words; ++w) {
        for (int32_t interval : paris(100)) {
            decoder.add(interval);
            mostScheduled = std::max(mostScheduled, decoder.scheduledEvents());
        }
        // The word before this one is decoded already: its last character
        // was ended by the key-down of this word's first mark.
        if (w > 0) {
            ASSERT_GE(decoder.decodedSoFar().size(), size_t(6 * w - 1)) << "word " << w;
        }
    }
    EXPECT_LE(mostScheduled, 4u);
    const DecodedIntervals result = decoder.finish();
    std::string expected;
    for (int w = 0; w < words; ++w)
        expected += w == 0 ? "PARIS" : " PARIS";
    EXPECT_EQ(result.text, expected);
    EXPECT_EQ(result.speedBpm, 60);
}

TEST(KeyIntervalDecoder, GivesWhatTheWholeListGives)
{
    // Gaps before the first mark count for nothing, trailing gaps neither.
    std::vector<int32_t> intervals{-5000, -20};
    for (int32_t i : paris(100))
        intervals.push_back(i);
    intervals.push_back(-9000);
    const DecodedIntervals whole = DecodeKeyIntervals(intervals);
    EXPECT_EQ(whole.text, "PARIS");
    KeyIntervalDecoder one;
    for (int32_t i : intervals)
        one.add(i);
    const DecodedIntervals streamed = one.finish();
    EXPECT_EQ(streamed.text, whole.text);
    EXPECT_EQ(streamed.thresholdMs, whole.thresholdMs);
}

TEST(KeyIntervalReader, ReadsLineByLineAndRefusesWhatIsNoInterval)
{
    struct Case {
        const char* name;
        std::string input;
        std::vector<int32_t> intervals;
        std::string error;
    };
    const Case cases[] = {
        {"comments, blanks, a plus sign, no last line end", "# x\n100\n\n  -300 # gap\n+300", {100, -300, 300}, ""},
        {"CR LF line ends", "100\r\n-100\r\n", {100, -100}, ""},
        {"a device of zeros", std::string(100000, '\0'), {}, "line 1: longer than 4096 characters"},
        {"a line that never ends", "100\n-100\n" + std::string(5000, '7'), {100, -100},
         "line 3: longer than 4096 characters"},
        {"a long comment is still a line", "100\n#" + std::string(5000, ' ') + "\n", {100},
         "line 2: longer than 4096 characters"},
        {"two marks", "100\n200\n", {100}, "line 2: a second mark in a row (a gap must come between two marks)"},
        {"beyond an hour", "3600001\n", {}, "line 1: \"3600001\" is longer than an hour"},
        {"fractions rounded to the millisecond", "60.4\n-59.5\n+180.49\n-1e2\n", {60, -60, 180, -100}, ""},
        {"a fraction that rounds to 0", "100\n-0.4\n", {100},
         "line 2: an interval of 0 ms (marks are positive, gaps negative; fractions are rounded)"},
        {"not a number", "100\n-1,5\nnan\n", {100}, "line 2: \"-1,5\" is not a number of milliseconds"},
        {"not a finite number", "inf\n", {}, "line 1: \"inf\" is not a number of milliseconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.input);
        KeyIntervalReader reader(in);
        std::vector<int32_t> got;
        while (const auto interval = reader.next())
            got.push_back(*interval);
        EXPECT_EQ(got, c.intervals);
        EXPECT_EQ(reader.error(), c.error);
        EXPECT_FALSE(reader.next());   // nothing after an error or the end
    }
}
