// The arithmetic of the spin-slider edit without a window.
#include "controls/SpinValue.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

namespace {

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

SpinValue range(int32_t minValue, int32_t maxValue, int32_t increment = 1, int32_t sliderSpeed = 1)
{
    SpinValue v;
    v.minValue = minValue;
    v.maxValue = maxValue;
    v.increment = increment;
    v.sliderSpeed = sliderSpeed;
    return v;
}

struct ParseCase {
    int32_t minValue, maxValue;
    std::u16string text;
    int32_t value;
    bool textInvalid;
    bool replaceText;
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.minValue << ".." << c.maxValue << " \"";
    for (char16_t ch : c.text)
        *os << char(ch);
    *os << '"';
}

class SpinParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SpinParseTest, ReadsTheText)
{
    const ParseCase& c = GetParam();
    SpinParse read = range(c.minValue, c.maxValue).parse(c.text);
    EXPECT_EQ(read.value, c.value);
    EXPECT_EQ(read.textInvalid, c.textInvalid);
    EXPECT_EQ(read.replaceText, c.replaceText);
}

INSTANTIATE_TEST_SUITE_P(Table, SpinParseTest, ::testing::Values(
    ParseCase{10, 1500, u"600", 600, false, false},
    ParseCase{10, 1500, u"+7", 7, false, false},
    ParseCase{10, 1500, u"2000", 1500, false, true},       // above the maximum: replaced at once
    ParseCase{10, 1500, u"1501", 1500, false, true},
    ParseCase{10, 1500, u"1500", 1500, false, false},
    ParseCase{10, 1500, u"-5", -5, false, false},          // below the minimum: kept until the field is left
    ParseCase{10, 1500, u"", 10, true, false},
    ParseCase{10, 1500, u"-", 10, true, false},
    ParseCase{10, 1500, u"+", 10, true, false},
    ParseCase{10, 1500, u"5-", 10, true, false},           // sign after the first position
    ParseCase{10, 1500, u"1+2", 10, true, false},
    ParseCase{10, 1500, u"--5", 10, false, false},         // the first sign is in front: junk, not unfinished
    ParseCase{10, 1500, u"12a", 10, false, false},         // pasted junk reads as the minimum but stays
    ParseCase{10, 1500, u" 12", 10, false, false},
    ParseCase{10, 1500, u"99999999999", 10, false, false}, // does not fit 32 bits
    ParseCase{kIntMin, kIntMax, u"2147483647", kIntMax, false, false},
    ParseCase{kIntMin, kIntMax, u"-2147483648", kIntMin, false, false},
    ParseCase{kIntMin, kIntMax, u"2147483648", kIntMin, false, false},
    ParseCase{0, 0, u"5", 0, false, true}                  // equal bounds still cap what is read
));

TEST(SpinValueTest, ClampKeepsTheRangeUnlessBothEndsAreEqual)
{
    struct Case { int32_t minValue, maxValue, v, clamped; };
    for (const Case& c : {Case{10, 1500, 5, 10}, Case{10, 1500, 2000, 1500}, Case{10, 1500, 700, 700},
                          Case{10, 1500, 10, 10}, Case{0, 0, 5, 5}, Case{0, 0, -3, -3}}) {
        EXPECT_EQ(range(c.minValue, c.maxValue).clamp(c.v), c.clamped)
            << c.minValue << ".." << c.maxValue << " v " << c.v;
    }
}

struct StepCase {
    int32_t minValue, maxValue, increment, v;
    int32_t up, down;
};

class SpinStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(SpinStepTest, StepsToTheNextMultiple)
{
    const StepCase& c = GetParam();
    SpinValue r = range(c.minValue, c.maxValue, c.increment);
    EXPECT_EQ(r.stepUp(c.v), c.up);
    EXPECT_EQ(r.stepDown(c.v), c.down);
}

INSTANTIATE_TEST_SUITE_P(Table, SpinStepTest, ::testing::Values(
    StepCase{10, 1500, 1, 200, 201, 199},
    StepCase{10, 1500, 10, 305, 310, 300},
    StepCase{10, 1500, 10, 310, 320, 300},
    StepCase{-100, 100, 5, -7, -5, -10},       // negative values step to multiples too
    StepCase{-100, 100, 5, -10, -5, -15},
    StepCase{-100, 100, 5, 3, 5, 0},
    StepCase{0, 903, 10, 903, 903, 900},       // unaligned maximum: a whole increment, clamped
    StepCase{7, 900, 10, 7, 10, 7},            // unaligned minimum, mirrored
    StepCase{1, 3600, 15, 60, 75, 45},
    StepCase{1, 3600, 15, 1, 15, 1},
    StepCase{150, 900, 10, 900, 900, 890},
    StepCase{10, 1500, 1, -5, 10, 10},         // typed below the minimum: a step lands in range
    StepCase{0, 0, 1, kIntMax, kIntMax, kIntMax - 1},   // no overflow at the ends of 32 bits
    StepCase{0, 0, 1, kIntMin, kIntMin + 1, kIntMin},
    StepCase{0, 100, 0, 50, 51, 49}            // a zero increment acts as 1
));

TEST(SpinValueTest, SliderStepsInBothSigns)
{
    struct Case { int32_t sliderSpeed, pressedY, y, steps; };
    const Case cases[] = {
        {-5, 20, 8, 2},     // 12 pixels up, one step per 5: the rest is dropped
        {-5, 20, 17, 0},    // 3 pixels are not yet a step ...
        {-5, 20, 14, 1},    // ... 6 from the same reference are
        {-5, 20, 32, -2},
        {3, 5, 7, -6},      // 3 steps per pixel, 2 pixels down
        {3, 5, 4, 3},
        {0, 5, 4, 1},       // 0 acts as 1
        {-2, 10, 13, -1},
        {-20, 0, 19, 0},
        {-20, 0, -20, 1},
        {1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(range(0, 100, 1, c.sliderSpeed).sliderSteps(c.pressedY, c.y), c.steps)
            << "speed " << c.sliderSpeed << " from " << c.pressedY << " to " << c.y;
    }
}

TEST(SpinValueTest, TypedCharacterFilter)
{
    struct Case { char16_t ch; bool editorOn, editorOff; };
    const Case cases[] = {
        {u'0', true, false}, {u'9', true, false}, {u'+', true, false}, {u'-', true, false},
        {u'a', false, false}, {u' ', false, false}, {u'.', false, false}, {u'$', false, false},
        {8, true, false},      // backspace edits, so it goes with the editor
        {13, false, false},    // carriage return never enters the text
        {9, true, true}, {27, true, true}, {1, true, true},
        {127, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpinValue::acceptsChar(c.ch, true), c.editorOn) << int(c.ch);
        EXPECT_EQ(SpinValue::acceptsChar(c.ch, false), c.editorOff) << int(c.ch);
    }
}

} // namespace
