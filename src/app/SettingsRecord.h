#pragma once
// The settings as plain values: what the main window's controls hold,
// without the window. It applies values the way the controls do (a spin
// edit limits a value to its range, a radio button that is selected clears
// the others of its group, a radio button set to 0 just clears) but runs
// none of their handlers.
//
// A new record holds the window as designed, before the settings file is
// read; the tests read into it, and it can carry settings between programs
// that have no window.

#include "app/Settings.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

class SettingsRecord : public SettingsTarget {
public:
    /// The window as designed: speed 200 BpM, tone 666 Hz, five-character
    /// groups from set 1, all characters, rhythm 50/300/300/700 with
    /// stretched spacing, read-along grayed, the designed character fields
    /// and lesson table, oscillogram and scale on, the "+0" address 0x380,
    /// timbre 1 with attack and release 0 and volume 15, letters per minute.
    SettingsRecord();

    void setNumber(SettingField field, int32_t value) override;
    void setText(SettingField field, const QString& text) override;
    void setLessonCell(int lesson, LessonCell cell, const QString& text) override;
    int32_t number(SettingField field) const override;
    QString text(SettingField field) const override;
    QString lessonCell(int lesson, LessonCell cell) const override;

    /// The range of a spin edit; nothing for other fields.
    struct Range {
        int32_t minValue;
        int32_t maxValue;
    };
    std::optional<Range> range(SettingField field) const;
    /// The radio buttons of the group `field` belongs to; empty for other fields.
    std::span<const SettingField> radioGroup(SettingField field) const;

    /// Same numbers, texts and lesson cells.
    bool operator==(const SettingsRecord& other) const;

private:
    std::array<int32_t, kSettingFieldCount> numbers_{};
    std::array<QString, 5> texts_;  // cmbBu, cmbUml, cmbZi, cmbSatzZ, cmbSonderZ
    std::array<std::array<QString, 3>, kSettingsLessonCount> lessons_;
};
