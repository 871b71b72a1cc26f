/*
 * Holds a complete set of settings as plain values and mimics how the window's controls react when
 * one is set. Tables give the radio groups, the spin limits with their starting values, and the
 * lesson texts. The constructor fills the record from them, and setNumber consults them again to
 * limit a value or to clear the other buttons of a group. Because setting one field can change
 * others or depend on them, the order of calls matters.
 */
#include "app/SettingsRecord.h"

#include <algorithm>

namespace {

using F = SettingField;

constexpr F kLevelGroup[] = {F::rbtAlle, F::rbtLektBis, F::rbtLektNeu};
constexpr F kModeGroup[] = {F::rbtGruppen, F::rbtGrpEinfach, F::rbtPseudorufzeichen, F::rbtKlartext, F::rbtDatei};
constexpr F kSetGroup[] = {F::rbtMenge1, F::rbtMenge2, F::rbtGetrennt, F::rbtGemischt};
constexpr F kOrderGroup[] = {F::rbtNormal, F::rbtZufallsKlartext};
constexpr F kTimbreGroup[] = {F::rbtTon1, F::rbtTon2, F::rbtTon3, F::rbtTon4};
constexpr F kUnitGroup[] = {F::rbtBpm, F::rbtWpm};
// A button may stand in one group only, since radioGroup returns the first group that contains it.
constexpr std::span<const F> kGroups[] = {kLevelGroup, kModeGroup, kSetGroup, kOrderGroup, kTimbreGroup, kUnitGroup};

// The starting value is stored directly by the constructor, without passing through the limits, so
// it has to lie within them.
struct SpinDesign {
    F field;
    int32_t minValue;
    int32_t maxValue;
    int32_t value;
};

// spnSkala's maximum is a field of its own (spnSkalaMaxValue).
constexpr SpinDesign kSpins[] = {
    {F::spnBpm, 10, 600, 200},   // the designed maximum 1500 is lowered before anything is read
    {F::spnWPM, 2, 120, 6},
    {F::spnDeltaBpm, 10, 600, 200},
    {F::spnDeltaSek, 10, 1800, 60},
    {F::spnTon, 30, 6600, 666},
    {F::spnLekt, 1, 20, 1},
    {F::spnAnteil, 0, 100, 20},
    {F::spnGruppenZahl, 1, 3600, 60},
    {F::spnRatio, 10, 90, 50},
    {F::spnStrLg, 150, 900, 300},
    {F::spnZA, 150, 4000, 300},
    {F::spnWA, 300, 30000, 700},
    {F::spnZoomOszi, 1, 20, 10},
    {F::spnZoomSkala, 2, 100, 10},
    {F::spnSkala, 0, 0, 0},
    {F::spnAttack, 0, 15, 0},
    {F::spnRelease, 0, 15, 0},
    {F::spnLautstaerke, 0, 15, 15},
};

// The course: letters, digits and signs that each lesson brings.
constexpr const char16_t* kLessonTable[kSettingsLessonCount][3] = {
    {u"elv", u"0", u">"}, {u"asq", u"", u""}, {u"t", u"2", u"="}, {u"oc", u"", u"*"},
    {u"d", u"5", u"@"}, {u"r", u"", u"/?"}, {u"i", u"9", u"%"}, {u"gx", u"", u""},
    {u"f", u"4", u""}, {u"jn", u"", u"~"}, {u"u", u"7", u""}, {u"h", u"", u","},
    {u"", u"8", u"."}, {u"kb", u"", u""}, {u"p", u"3", u""}, {u"my", u"", u""},
    {u"zw", u"", u""}, {u"", u"16", u""},
};

// Relies on the five combo boxes being consecutive in SettingField, from cmbBu on, in the order of
// texts_. cmbZi gives 2, while ckbBu1, just after them, would give 5 and so yields -1.
int textIndex(F field)
{
    const int index = int(field) - int(F::cmbBu);
    return index >= 0 && index < 5 ? index : -1;
}

bool validLesson(int lesson)
{
    return lesson >= 1 && lesson <= kSettingsLessonCount;
}

} // namespace

SettingsRecord::SettingsRecord()
{
    for (const SpinDesign& spin : kSpins)
        numbers_[size_t(spin.field)] = spin.value;
    // Exactly one button of each radio group is in this list, so a new record starts with a valid
    // selection everywhere.
    for (F on : {F::WindowMax, F::ckbUmlaute, F::rbtGruppen, F::rbtNormal, F::rbtAlle, F::rbtMenge1,
                 F::ckbLerngerecht, F::ckbBu1, F::ckbZi2, F::ckbSatzZ2, F::ckbOszi, F::ckbSkala,
                 F::ckbSaveOnExit, F::ckbHint, F::ckbFilterSort, F::rbtTon1, F::rbtBpm})
        numbers_[size_t(on)] = 1;
    numbers_[size_t(F::ckbMitlesen)] = 2;
    numbers_[size_t(F::oplBase)] = 0x380;
    // Same order as the combo boxes in SettingField, because textIndex supplies the position.
    texts_ = {QString(), QStringLiteral("äöü"), QStringLiteral("0123456789"), QStringLiteral(".,?/="), QStringLiteral("~")};
    for (int lesson = 0; lesson < kSettingsLessonCount; ++lesson) {
        for (int cell = 0; cell < 3; ++cell)
            lessons_[size_t(lesson)][size_t(cell)] = QString::fromUtf16(kLessonTable[lesson][cell]);
    }
}

// Fields without an entry in kSpins, such as check boxes, have no range and are stored unlimited.
std::optional<SettingsRecord::Range> SettingsRecord::range(SettingField field) const
{
    for (const SpinDesign& spin : kSpins) {
        if (spin.field != field)
            continue;
        // The upper limit is read at the time of the call, so a change to spnSkalaMaxValue affects
        // later calls but leaves the stored spnSkala as it is.
        if (field == F::spnSkala)
            return Range{spin.minValue, numbers_[size_t(F::spnSkalaMaxValue)]};
        return Range{spin.minValue, spin.maxValue};
    }
    return std::nullopt;
}

std::span<const SettingField> SettingsRecord::radioGroup(SettingField field) const
{
    for (std::span<const F> group : kGroups) {
        for (F member : group) {
            if (member == field)
                return group;
        }
    }
    return {};
}

// Combo boxes hold text, so a number for one is ignored, as is Count.
void SettingsRecord::setNumber(SettingField field, int32_t value)
{
    if (field == F::Count || textIndex(field) >= 0)
        return;
    // Equal limits mean no limit. 1500 for spnBpm becomes 600, but 25 for spnSkala stays 25 while
    // its maximum is 0 and becomes 10 once the maximum is 10. The maximum must therefore be set
    // before the value.
    if (const auto r = range(field); r && r->minValue != r->maxValue)
        value = std::clamp(value, r->minValue, r->maxValue);
    // Keeps the low 16 bits, so -1 is stored as 65535.
    if (field == F::languageOffset || field == F::oplBase)
        value = uint16_t(value);

    // Any nonzero value selects the button, clearing the whole group first and then storing 1.
    // Zero clears just this button, which can leave the group with none selected.
    if (const auto group = radioGroup(field); !group.empty()) {
        if (value != 0) {
            for (F member : group)
                numbers_[size_t(member)] = 0;
            value = 1;
        }
    }
    numbers_[size_t(field)] = value;
}

void SettingsRecord::setText(SettingField field, const QString& text)
{
    if (const int index = textIndex(field); index >= 0)
        texts_[size_t(index)] = text;
}

void SettingsRecord::setLessonCell(int lesson, LessonCell cell, const QString& text)
{
    // Lessons count from 1 but the array from 0; other numbers are ignored here and read back as
    // an empty string.
    if (validLesson(lesson))
        lessons_[size_t(lesson - 1)][size_t(cell)] = text;
}

int32_t SettingsRecord::number(SettingField field) const
{
    if (field == F::Count)
        return 0;
    return numbers_[size_t(field)];
}

QString SettingsRecord::text(SettingField field) const
{
    const int index = textIndex(field);
    return index >= 0 ? texts_[size_t(index)] : QString();
}

QString SettingsRecord::lessonCell(int lesson, LessonCell cell) const
{
    return validLesson(lesson) ? lessons_[size_t(lesson - 1)][size_t(cell)] : QString();
}

// Compares the stored state and not the calls that led to it: 700 and 600 set for spnBpm give
// equal records.
bool SettingsRecord::operator==(const SettingsRecord& other) const
{
    return numbers_ == other.numbers_ && texts_ == other.texts_ && lessons_ == other.lessons_;
}
