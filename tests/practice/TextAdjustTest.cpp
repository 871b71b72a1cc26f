#include "practice/TextAdjust.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Row {
    std::string line, adjusted;
};

TEST(TextAdjust, LinesBecomeWhatIsKeyedInTheExamination)
{
    std::string tail;   // 253 characters without runs or punctuation
    for (int i = 0; tail.size() < 253; ++i)
        tail += char('a' + i % 2);
    const Row rows[] = {
        {"a=b;c_d", "a = b, c = d"},
        // The apostrophe goes, each hyphen becomes '=', the exclamation mark a
        // period; runs of blanks made by the spacing shrink to two.
        {"Hallo, wie geht's? -- Gut!", "Hallo,  wie gehts?  =  =  Gut. "},
        {"(((", ""},
        {"", ""},
        {"aaaa", "aa"},
        {"a    b", "a  b"},
        {"aa bb", "aa bb"},
        {"\xC4rger \xFC" "ber Ma\xDF \xD6l \xDC" "bel", "\xC4rger \xFC" "ber Ma\xDF \xD6l \xDC" "bel"},
        {"tab\there caf\xE9 (x) <y> \"z\" 50% & more", "tabhere caf x y z 50  more"},
        {"1:2/3", "1: 2/3"},
        {"ende.", "ende. "},
        {"cq de dl1abc/p k", "cq de dl1abc/p k"},
        {"x;y_z", "x, y = z"},
        {"!!!", ". . "},
        {"===", " =  = "},   // the run shrinks first, then each = is spaced
        // An insertion that pushes a character beyond 255 loses it.
        {"x=" + tail, "x = " + tail.substr(0, 251)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(AdjustLine(r.line), r.adjusted);
        EXPECT_LE(AdjustLine(r.line).size(), 255u);
    }
}

} // namespace
