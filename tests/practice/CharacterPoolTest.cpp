// Character pools from the fields and check boxes, the lessons of the course
// and the set selection.

#include "practice/CharacterPool.h"
#include "practice/RunRandom.h"

#include <gtest/gtest.h>

namespace {

// Needed because std::string(n, c) repeats a single character. A count of zero or less gives an
// empty string; repeat("oc", 21) gives 42 characters.
std::string repeat(const std::string& s, int n)
{
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

} // namespace

TEST(CharacterPool, PoolsJoinTheCheckedFieldsAndTwoEmptyPoolsBecomeTheDefaults)
{
    PoolFields f = PoolFields::defaults();
    CharacterPools p = BuildCharacterPools(f);
    EXPECT_EQ(p.pool1, "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(p.pool2, "0123456789.,?/=");

    // An empty initialiser unchecks all five fields while their texts stay. The fallback digits
    // run 1 to 0, unlike the checked default field, which starts with 0.
    f.set1 = {};
    f.set2 = {};
    p = BuildCharacterPools(f);
    EXPECT_EQ(p.pool1, "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(p.pool2, "1234567890.,?/=");

    // A field checked in both sets goes into both; pools are cut at 255.
    f.text[FieldLetters] = std::string(200, 'a');
    f.text[FieldSpecial] = std::string(100, '~');
    // Set 1 joins 200 letters and 100 signs, so 300 characters meet the cut; set 2 takes the signs
    // alone and stays whole.
    f.set1 = {true, false, false, false, true};
    f.set2 = {false, false, false, false, true};
    p = BuildCharacterPools(f);
    EXPECT_EQ(p.pool1.size(), 255u);
    EXPECT_EQ(p.pool2, std::string(100, '~'));
}

TEST(CharacterPool, WhatALessonPutsIntoTheFields)
{
    const LessonTable lessons;
    struct Case {
        int lesson;
        bool stressNew;
        std::array<std::string, 5> text;
        std::array<bool, 5> set2;
    };
    // One byte each in Windows-1252. ApplyLesson hands them back in the second field, which none
    // of these cases checks for either set.
    const std::string uml = "\xE4\xF6\xFC";
    // Stressing repeats a lesson's new characters: in lesson 3, t, 2 and = each stand 21 times, in
    // lesson 4 o and c do, but * stands 11 times.
    const Case cases[] = {
        {1, false, {"elv", uml, "0", "", ">"}, {false, false, true, true, true}},
        {2, false, {"elvasq", uml, "0", "", ">"}, {false, false, true, true, false}},   // '>' not drawn
        {3, true, {"elvasqt" + std::string(20, 't'), uml, "02" + std::string(20, '2'), std::string(21, '='), ">"},
         {false, false, true, true, false}},
        {4, true, {"elvasqt" + repeat("oc", 21), uml, "02", "=", ">" + std::string(11, '*')},
         {false, false, true, true, true}},
        {6, false, {"elvasqtocdr", uml, "025", "=/?", ">*@"}, {false, false, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lesson);
        const PoolFields f = ApplyLesson(lessons, c.lesson, c.stressNew, uml);
        EXPECT_EQ(f.text, c.text);
        EXPECT_EQ(f.set1, (std::array<bool, 5>{true, false, false, false, false}));
        EXPECT_EQ(f.set2, c.set2);
    }
    EXPECT_EQ(ApplyLesson(lessons, 19, false, uml), PoolFields::defaults());
    const PoolFields all = ApplyLesson(lessons, 20, false, uml);
    EXPECT_EQ(all.text[FieldPunctuation], ".,?/=$%()-+*<>'#\"!");
    EXPECT_EQ(all.set1, (std::array<bool, 5>{true, true, false, false, false}));
    EXPECT_EQ(all.set2, (std::array<bool, 5>{false, false, true, true, true}));

    // The listen buttons: the lesson's new characters, blanks for 19 and 20.
    EXPECT_EQ(NewLessonCharacters(lessons, 1), "elv0>     ");
    // Five blanks follow the new characters, so a lesson without new ones still gives five
    // positions.
    EXPECT_EQ(NewLessonCharacters(lessons, 6), "r/?     ");
    EXPECT_EQ(NewLessonCharacters(lessons, 19), "     ");
    EXPECT_EQ(ListenButtonCaption('>'), "[KA]");
    EXPECT_EQ(ListenButtonCaption('e'), "e");
    EXPECT_EQ(ListenButtonCaption(' '), "");
}

TEST(CharacterPool, AnEmptyPoolForcesTheOtherSet)
{
    RunRandom random(3);
    SetSelection sel;
    // The buttons are set 1, set 2, separate, mixed. Set 1 is pressed here, but its pool is empty,
    // so the press is overruled.
    SetButtons b = UpdateSetSelection({"", "123"}, true, {true, false, false, false}, sel, random);
    EXPECT_EQ(b.force, SetButtons::OnlySet2);
    EXPECT_FALSE(sel.useSet1);
    // Mixed is pressed, yet with pool 2 empty the selection must not stay mixed.
    b = UpdateSetSelection({"abc", ""}, true, {false, false, false, true}, sel, random);
    EXPECT_EQ(b.force, SetButtons::OnlySet1);
    EXPECT_TRUE(sel.useSet1);
    EXPECT_FALSE(sel.mixed);
    b = UpdateSetSelection({"abc", "123"}, true, {false, false, true, false}, sel, random);
    EXPECT_EQ(b.force, SetButtons::None);
    EXPECT_TRUE(b.enableBoth);
    EXPECT_TRUE(sel.separate);

    // With mixed or separate the first group starts with set 1 nine times in ten.
    int set1 = 0;
    // The fixed seed makes the count repeatable. The standard deviation of the share is about
    // 0.002, so a tolerance of 0.01 leaves ample room.
    for (int i = 0; i < 20000; ++i) {
        UpdateSetSelection({"abc", "123"}, true, {false, false, false, true}, sel, random);
        set1 += sel.useSet1;
    }
    EXPECT_NEAR(set1 / 20000.0, 0.9, 0.01);
}
