/*
 * Joins the checked character fields into two drawing pools, decides which pool the next draw
 * uses, and fills the fields from a lesson table. A lesson choice yields PoolFields,
 * BuildCharacterPools turns those into pools, and UpdateSetSelection then sets the selection flags
 * to match. Weight is carried by repetition alone, so the fields and pools may hold the same
 * character many times.
 */
#include "practice/CharacterPool.h"

#include "engine/MorseTable.h"
#include "practice/RunRandom.h"

namespace {

constexpr std::string_view kDefaultLetters = "abcdefghijklmnopqrstuvwxyz";

// Cuts after joining, so once a pool holds 255 characters, later fields add nothing to it.
void appendCut(std::string& pool, const std::string& text)
{
    pool += text;
    if (pool.size() > CharacterPools::kMaxLength)
        pool.resize(CharacterPools::kMaxLength);
}

} // namespace

PoolFields PoolFields::defaults()
{
    PoolFields f;
    f.text = {std::string(kDefaultLetters), "\xE4\xF6\xFC", "0123456789", ".,?/=", "~"};
    f.set1 = {true, false, false, false, false};
    f.set2 = {false, false, true, true, false};
    return f;
}

CharacterPools BuildCharacterPools(const PoolFields& fields)
{
    CharacterPools pools;
    for (int i = 0; i < kPoolFields; ++i) {
        if (fields.set1[size_t(i)])
            appendCut(pools.pool1, fields.text[size_t(i)]);
        if (fields.set2[size_t(i)])
            appendCut(pools.pool2, fields.text[size_t(i)]);
    }
    // A single empty pool stays empty here, and UpdateSetSelection answers it by forcing the other
    // set.
    if (pools.pool1.empty() && pools.pool2.empty()) {
        pools.pool1 = kDefaultLetters;
        pools.pool2 = "1234567890.,?/=";
    }
    return pools;
}

bool IsOrdinaryCharacter(uint8_t c)
{
    if (c == ' ' || c == ',' || c == '.' || c == '/' || c == ':' || c == '=' || c == '?')
        return true;
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return true;
    switch (c) {
    // Windows-1252 codes of Ä Ö Ü ß ä ö ü.
    case 196: case 214: case 220: case 223: case 228: case 246: case 252:
        return true;
    default:
        return false;
    }
}

void SetSelection::chooseByShare(RunRandom& random)
{
    const int32_t r = random.Random(100);
    // With share 20, a draw of 20 still takes set 2 and 21 takes set 1.
    useSet1 = share < r;
}

SetButtons UpdateSetSelection(const CharacterPools& pools, bool groupMode, const std::array<bool, 4>& checked,
                              SetSelection& selection, RunRandom& random)
{
    SetButtons b;
    if (pools.pool1.empty()) {
        b.force = SetButtons::OnlySet2;
        selection.useOnly(false);
        return b;
    }
    b.enableSet1 = groupMode;
    if (pools.pool2.empty()) {
        b.force = SetButtons::OnlySet1;
        selection.useOnly(true);
        return b;
    }
    b.enableSet2 = groupMode;
    b.enableBoth = groupMode;
    selection.useSet1 = checked[0];
    selection.mixed = checked[3];
    selection.separate = checked[2];
    // Draws a random number only for mixed or separate, replacing the choice taken from
    // checked[0]; 49 gives set 2, 50 gives set 1.
    if (selection.mixed || selection.separate)
        selection.useSet1 = random.Random(500) > 49;
    return b;
}

PoolFields ApplyLesson(const LessonTable& table, int lesson, bool stressNew, const std::string& umlauts)
{
    if (lesson == 19 || lesson < 1 || lesson > 20)
        return PoolFields::defaults();
    PoolFields f;
    if (lesson == 20) {
        f.text = {std::string(kDefaultLetters), "\xE4\xF6\xFC", "0123456789", ".,?/=$%()-+*<>'#\"!", "~"};
        f.set1 = {true, true, false, false, false};
        f.set2 = {false, false, true, true, true};
        return f;
    }
    f.text[FieldUmlauts] = umlauts;
    bool newSpecialSign = false;
    for (int k = 1; k <= lesson; ++k) {
        // Earlier lessons keep weight 1; a stressed lesson's cells are appended 21 times, so a
        // cell of three letters adds 63 characters towards the pool limit.
        const int copies = (stressNew && k == lesson) ? 21 : 1;
        for (int i = 0; i < copies; ++i) {
            f.text[FieldLetters] += table.cell(k, LessonTable::Letters);
            f.text[FieldDigits] += table.cell(k, LessonTable::Digits);
        }
        for (char c : table.cell(k, LessonTable::Signs)) {
            if (IsOrdinaryCharacter(uint8_t(c))) {
                f.text[FieldPunctuation].append(size_t(copies), c);
            } else {
                // One copy here plus ten below makes the weight 11.
                f.text[FieldSpecial] += c;
                if (k == lesson) {
                    newSpecialSign = true;
                    if (stressNew)
                        f.text[FieldSpecial].append(10, c);
                }
            }
        }
    }
    f.set1 = {true, false, false, false, false};
    // Special signs of earlier lessons stay in their field, but set 2 takes that field only when
    // this lesson brings a special sign itself.
    f.set2 = {false, false, true, true, newSpecialSign};
    return f;
}

std::string NewLessonCharacters(const LessonTable& table, int lesson)
{
    if (lesson < 1 || lesson > LessonTable::kLessons)
        return "     ";
    std::string s = table.cell(lesson, LessonTable::Letters) + table.cell(lesson, LessonTable::Digits)
                    + table.cell(lesson, LessonTable::Signs) + "     ";
    // Nine characters in the cells keep three of the five spaces; beyond twelve, characters are
    // lost.
    return s.substr(0, 12);
}

std::string ListenButtonCaption(uint8_t code)
{
    if (code == ' ')
        return "";
    return ProsignNotation(code);
}
