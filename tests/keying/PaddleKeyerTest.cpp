// The keyer modes as a table of lever scripts and the marks and gaps each mode
// keys from them, at 20 WpM: dot 60 ms, dash 180 ms, element gap 60 ms.

#include "keying/PaddleKeyer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr KeyerTiming k20Wpm{60, 180, 60};

/// Keys a lever script: "0+i 10-i" is the dit lever down at 0 ms and up at
/// 10 ms, "a" the dah lever. Returns the marks and gaps keyed from the first
/// key-down on, marks positive and gaps negative, as quillbox-cli decode reads
/// them; the keyer is left to finish after the last edge.
std::string Key(KeyerMode mode, const std::string& script, KeyerTiming timing = k20Wpm)
{
    std::vector<int64_t> edges;
    bool lastDown = false;
    PaddleKeyer keyer(mode, timing, [&](bool down, int64_t atMs) {
        EXPECT_NE(down, lastDown) << "two edges the same way";
        EXPECT_TRUE(edges.empty() || atMs >= edges.back()) << "time went back";
        lastDown = down;
        edges.push_back(atMs);
    });
    std::istringstream in(script);
    for (std::string token; in >> token;) {
        const size_t sign = token.find_first_of("+-");
        const int64_t at = std::stoll(token.substr(0, sign));
        keyer.lever(token[sign + 1] == 'i' ? Lever::Dit : Lever::Dah, token[sign] == '+', at);
    }
    for (int guard = 0; guard < 100 && keyer.nextDueMs(); ++guard)
        keyer.advance(*keyer.nextDueMs());
    EXPECT_TRUE(keyer.idle());
    EXPECT_FALSE(keyer.keyDown());
    std::string out;
    for (size_t i = 1; i < edges.size(); ++i) {
        const int64_t duration = edges[i] - edges[i - 1];
        out += (out.empty() ? "" : " ") + std::to_string(i % 2 == 1 ? duration : -duration);
    }
    return out;
}

struct Case {
    const char* what;
    const char* script;
    const char* iambicA;
    const char* iambicB;
    const char* ultimatic;
    const char* bug;
    const char* single;
};

const Case kCases[] = {
    {"a tap of the dit lever", "0+i 10-i", "60", "60", "60", "60", "60"},
    {"a tap of the dah lever", "0+a 10-a", "180", "180", "180", "10", "180"},
    {"the dit lever held for three dots", "0+i 250-i",
     "60 -60 60 -60 60", "60 -60 60 -60 60", "60 -60 60 -60 60", "60 -60 60 -60 60", "60 -60 60 -60 60"},
    {"the dah lever held", "0+a 400-a",
     "180 -60 180", "180 -60 180", "180 -60 180", "400", "180 -60 180"},
    // Both levers down together and held: the iambic modes alternate; mode B
    // adds the opposite element when let go; ultimatic and single-lever keep
    // the dit lever's dots (the dah lever was not pressed later).
    {"a squeeze held, dit first", "0+i 0+a 470-i 470-a",
     "60 -60 180 -60 60", "60 -60 180 -60 60 -60 180", "60 -60 60 -60 60 -60 60",
     "470", "60 -60 60 -60 60 -60 60"},
    // The bug's dah lever is a straight key that takes over at once: a dot in
    // progress runs on into its mark.
    {"a squeeze let go during a dot", "0+a 30+i 250-i 250-a",
     "180 -60 60", "180 -60 60 -60 180", "180 -60 60", "250", "180 -60 180"},
    {"a squeeze let go during a dash", "0+i 30+a 150-i 150-a",
     "60 -60 180", "60 -60 180 -60 60", "60 -60 180", "150", "60 -60 60"},
    // Memory: a lever tapped while the other's element sounds is keyed after it.
    {"the dit lever tapped during a dash", "0+a 50+i 80-i 100-a",
     "180 -60 60", "180 -60 60", "180 -60 60", "100", "180"},
    {"the dah lever tapped during a dot", "0+i 20+a 40-a 50-i",
     "60 -60 180", "60 -60 180", "60 -60 180", "40", "60"},
    {"the dah lever pressed in the gap after a dot", "0+i 10-i 90+a 100-a",
     "60 -60 180", "60 -60 180", "60 -60 180", "60 -30 10", "60 -60 180"},
    // Ultimatic: the lever pressed last wins, and the one still held takes
    // over when it is let go. Mode B keys the dash of the squeeze that was
    // let go during the dot, mode A goes on with the dots of the lever held.
    {"the dah lever pressed over a held dit lever", "0+i 100+a 400-a 700-i",
     "60 -60 180 -60 60 -60 60 -60 60", "60 -60 180 -60 60 -60 180",
     "60 -60 180 -60 180 -60 60", "60 -40 300 -60 60 -60 60",
     "60 -60 60 -60 60 -60 60 -60 60 -60 60"},
    {"a lever let go at the instant the gap ends", "0+i 120-i", "60", "60", "60", "60", "60"},
    {"pauses between characters are the operator's", "0+i 10-i 300+a 310-a",
     "60 -240 180", "60 -240 180", "60 -240 180", "60 -240 10", "60 -240 180"},
};

TEST(PaddleKeyer, EveryModeKeysTheClassicLeverScriptsAsItsDefinitionSays)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Key(KeyerMode::IambicA, c.script), c.iambicA) << "iambic A";
        EXPECT_EQ(Key(KeyerMode::IambicB, c.script), c.iambicB) << "iambic B";
        EXPECT_EQ(Key(KeyerMode::Ultimatic, c.script), c.ultimatic) << "ultimatic";
        EXPECT_EQ(Key(KeyerMode::Bug, c.script), c.bug) << "bug";
        EXPECT_EQ(Key(KeyerMode::SingleLever, c.script), c.single) << "single lever";
    }
}

TEST(PaddleKeyer, MarksAreTimedByTheKeyerNotByWhenTheCallerRuns)
{
    // A caller that only gets round to the keyer every 7 ms, late, still gets
    // every edge stamped with the millisecond it was due.
    std::vector<std::pair<bool, int64_t>> edges;
    PaddleKeyer keyer(KeyerMode::IambicB, {50, 150, 50},
                      [&](bool down, int64_t atMs) { edges.emplace_back(down, atMs); });
    keyer.lever(Lever::Dah, true, 1000);
    for (int64_t now = 1000; now < 1600; now += 7)
        keyer.advance(now);
    keyer.lever(Lever::Dah, false, 1601);
    keyer.advance(2000);
    const std::vector<std::pair<bool, int64_t>> expected = {
        {true, 1000}, {false, 1150}, {true, 1200}, {false, 1350}, {true, 1400}, {false, 1550},
        {true, 1600}, {false, 1750}};
    EXPECT_EQ(edges, expected);
}

TEST(PaddleKeyer, NewTimingTakesEffectFromTheNextElement)
{
    std::vector<int64_t> edges;
    PaddleKeyer keyer(KeyerMode::IambicA, k20Wpm, [&](bool, int64_t atMs) { edges.push_back(atMs); });
    keyer.lever(Lever::Dit, true, 0);
    keyer.advance(30);
    keyer.setTiming({30, 90, 30});   // 40 WpM from the gap after this dot on
    keyer.advance(130);
    keyer.lever(Lever::Dit, false, 130);
    keyer.advance(500);
    EXPECT_EQ(edges, (std::vector<int64_t>{0, 60, 90, 120}));
}

TEST(PaddleKeyer, ModeNamesGoBothWays)
{
    for (KeyerMode m : {KeyerMode::IambicA, KeyerMode::IambicB, KeyerMode::Ultimatic, KeyerMode::Bug,
                        KeyerMode::SingleLever})
        EXPECT_EQ(KeyerModeFromName(KeyerModeName(m)), m);
    EXPECT_FALSE(KeyerModeFromName("iambic"));
}

} // namespace

// An ideal paddle operator keys a text: a lever goes down when its element is
// due (in the gap before, inside a character) and is let go halfway through
// the last mark of a run of equal elements; the bug's dashes are held for
// exactly a dash. Whatever the mode, the keyer must then key the text's marks
// and gaps to the millisecond, and the decoder must read the text back.

#include "keying/KeyIntervals.h"
#include "KeyingTestSupport.h"

namespace {

std::vector<int32_t> KeyTextWithPaddle(KeyerMode mode, const MorseTables& tables, const std::string& text,
                                       int32_t unitMs)
{
    const KeyerTiming timing{unitMs, 3 * unitMs, unitMs};
    std::vector<int32_t> out;
    int64_t lastEdge = -1;
    PaddleKeyer keyer(mode, timing, [&](bool down, int64_t atMs) {
        if (lastEdge >= 0)
            out.push_back(int32_t(down ? -(atMs - lastEdge) : atMs - lastEdge));
        lastEdge = atMs;
    });
    int64_t t = 1000;
    for (char c : text) {
        if (c == ' ') {
            t += 4 * unitMs;   // a word gap of 7 units after the character gap's 3
            continue;
        }
        const std::string_view p = tables.pattern(uint8_t(c)).view();
        int64_t start = t;
        for (size_t i = 0; i < p.size();) {
            size_t j = i;
            while (j + 1 < p.size() && p[j + 1] == p[i])
                ++j;
            const Lever lever = p[i] == '-' ? Lever::Dah : Lever::Dit;
            const int32_t mark = p[i] == '-' ? 3 * unitMs : unitMs;
            if (mode == KeyerMode::Bug && lever == Lever::Dah) {
                for (size_t k = i; k <= j; ++k, start += mark + unitMs) {
                    keyer.lever(lever, true, start);
                    keyer.lever(lever, false, start + mark);
                }
            } else {
                keyer.lever(lever, true, i == 0 ? start : start - unitMs / 2);
                start += int64_t(j - i) * (mark + unitMs);
                keyer.lever(lever, false, start + mark / 2);
                start += mark + unitMs;
            }
            i = j + 1;
        }
        t = start + 2 * unitMs;   // the element gap and 2 units more: a character gap
    }
    keyer.advance(t + 10 * unitMs);
    return out;
}

TEST(PaddleKeyer, AnIdealOperatorKeysATextExactlyInEveryModeAndItDecodes)
{
    MorseTables tables;
    const std::string text = "cq de dl1abc pse k = 73 ?";
    for (KeyerMode mode : {KeyerMode::IambicA, KeyerMode::IambicB, KeyerMode::Ultimatic, KeyerMode::Bug,
                           KeyerMode::SingleLever}) {
        for (int32_t wpm : {15, 25, 40}) {
            SCOPED_TRACE(std::string(KeyerModeName(mode)) + " at " + std::to_string(wpm) + " WpM");
            const int32_t unitMs = 6000 / (wpm * 5);
            std::vector<int32_t> expected = StandardKeying(tables, text, unitMs);
            expected.pop_back();   // the keyer keys no gap after the last mark
            const std::vector<int32_t> keyed = KeyTextWithPaddle(mode, tables, text, unitMs);
            ASSERT_EQ(keyed, expected);
            std::string upper = text;
            for (char& c : upper)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(DecodeKeyIntervals(keyed).text, upper);
        }
    }
}

} // namespace
