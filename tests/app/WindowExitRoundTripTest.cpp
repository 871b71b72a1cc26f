// The whole way of a setting: changed in the window by the user, saved by a
// confirmed exit with its farewell, and found again by the next start.

#include "WindowTestSupport.h"

#include "app/TfrmCWSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using F = SettingField;

using Program = StartedProgram;

TEST(WindowExitRoundTrip, WhatTheUserChangedIsThereAgainAfterASavingExit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Quillbox.INI"));

    std::vector<int32_t> before;
    {
        Program first(path);
        TfrmCW& w = *first.w;
        // German with letters per minute, a slow speed with stretched
        // spacing, an own rhythm, tone and timbre, another card address.
        w.rbtDeutsch->setChecked(true);
        ASSERT_FALSE(w.texts.englishUi);
        ASSERT_TRUE(w.rbtBpm->isChecked());
        w.spnBpm->setValue(45);
        w.spnTon->setValue(815);
        w.spnRatio->setValue(40);
        w.spnWA->setValue(1200);
        ASSERT_FALSE(w.ckbLerngerecht->isChecked()) << "a rhythm edit by hand unticks it";
        w.ckbDeltaTempo->setCheckState(Qt::PartiallyChecked);
        w.rbtTon3->setChecked(true);
        w.spnLautstaerke->setValue(9);
        w.spnAttack->setValue(7);
        w.btnSBAdr->click();
        w.btnSBAdr->click();
        w.ckbHint->setChecked(false);
        w.ckbSaveOnExit->setChecked(true);
        w.cmbBu->setEditText(QStringLiteral("abcdefghijklmnopqrstuvwxyzäöüß"));

        TfrmCWSettings settings(w);
        for (int f = 0; f < kSettingFieldCount; ++f)
            before.push_back(settings.number(F(f)));
        ASSERT_TRUE(first.exitConfirmed());
    }

    Program second(path);
    TfrmCW& w = *second.w;
    TfrmCWSettings settings(w);
    for (int f = 0; f < kSettingFieldCount; ++f) {
        // The sound card is detected anew at every start, whatever was saved;
        // the hidden WpM twin is no setting, it is derived from the speed read.
        if (F(f) == F::ckbBlaster || F(f) == F::spnWPM)
            continue;
        EXPECT_EQ(settings.number(F(f)), before[size_t(f)]) << settingFieldName(F(f));
    }
    EXPECT_EQ(w.cmbBu->currentText(), QStringLiteral("abcdefghijklmnopqrstuvwxyzäöüß"));
    EXPECT_FALSE(w.texts.englishUi);
    EXPECT_EQ(w.btnHelp->text(), QStringLiteral("Hilfe"));
    EXPECT_EQ(w.engine().state.speedBpm, 45);
    EXPECT_EQ(w.spnTon->Value(), 815) << "the farewell's 777 Hz is not what is saved";
    EXPECT_TRUE(w.spnTon->isVisible()) << "the farewell hid it, the next start shows it";
}

} // namespace
