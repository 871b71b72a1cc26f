/*
 * Draws lower-case practice text at random, as pseudo-callsigns from patterns or as groups from
 * character pools. Each builder appends item by item to one string and ends every item with a
 * blank, the last one included. Draws come from the caller's RunRandom in a fixed order, so adding
 * or moving one changes all later text.
 */
#include "keying/SendingTemplate.h"

#include "practice/PracticeRun.h"
#include "practice/RunRandom.h"

namespace {

constexpr int kItems = 20;

} // namespace

std::string BuildCallsignTemplate(RunRandom& random)
{
    std::string out;
    for (int item = 0; item < kItems; ++item) {
        std::string pattern(PracticeRun::kCallsignPatterns[size_t(random.Random(27))]);
        // One draw settles both suffixes: 19 adds "/z", whose z becomes a digit below ("/7"),
        // while 0 and 1 add "/p".
        const int32_t r = random.Random(20);
        if (r == 19)
            pattern += "/z";
        if (r < 2)
            pattern += "/p";
        for (char c : pattern) {
            switch (c) {
            case 'b': out += char('a' + random.Random(26)); break;
            case 'B': {
                const char letter = char('a' + random.Random(26));
                // B never gives q, and d comes up twice as often as other letters.
                out += letter == 'q' ? 'd' : letter;
                break;
            }
            case 'z': out += char('0' + random.Random(10)); break;
            case '1': out += char('1' + random.Random(9)); break;
            default: out += c; break;
            }
        }
        out += ' ';
    }
    return out;
}

std::string BuildGroupTemplate(const CharacterPools& pools, SetSelection& selection, RunRandom& random)
{
    std::string out;
    for (int item = 0; item < kItems; ++item) {
        for (int i = 0; i < 5; ++i) {
            if (selection.mixed)
                selection.chooseByShare(random);
            const std::string* pool = selection.useSet1 ? &pools.pool1 : &pools.pool2;
            if (pool->empty())   // the set choice never leaves an empty pool chosen; be safe
                pool = selection.useSet1 ? &pools.pool2 : &pools.pool1;
            // With both pools empty the group is just its blank.
            if (!pool->empty())
                out += (*pool)[size_t(random.Random(int32_t(pool->size())))];
        }
        out += ' ';
        if (selection.separate)
            selection.chooseByShare(random);
    }
    return out;
}
