#pragma once
// The main window as the settings file reads and writes it: every field of
// the key table maps to one control (or variable) of TfrmCW. Applying a
// value goes through the control, so that its handlers run as after a user
// change.

#include "app/Settings.h"

class TfrmCW;

class TfrmCWSettings : public SettingsTarget {
public:
    explicit TfrmCWSettings(TfrmCW& window) : w_(window) {}

    void setNumber(SettingField field, int32_t value) override;
    void setText(SettingField field, const QString& text) override;
    void setLessonCell(int lesson, LessonCell cell, const QString& text) override;
    void synthAddressRead(bool saved) override;
    int32_t number(SettingField field) const override;
    QString text(SettingField field) const override;
    QString lessonCell(int lesson, LessonCell cell) const override;
    void readAddedSections(const IniFile& ini) override;
    void writeAddedSections(IniFile& ini) const override;

private:
    TfrmCW& w_;
};
