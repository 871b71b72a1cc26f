#pragma once
// The main window on a virtual clock and a port bus that records what the
// tone output writes, for the window tests.

#include "app/TfrmCW.h"
#include "app/TfrmDlg.h"
#include "controls/TSpinSliderEdit.h"
#include "platform/VirtualTimerService.h"
#include "platform/audio/EmulatedPc.h"
#include "platform/audio/OfflineSoundSink.h"
#include "practice/RunRecorder.h"
#include "support/RecordingBus.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

/// The recording port bus of the engine tests, under the window tests' name.
using WindowBus = RecordingBus;

/// Readies `w` for a run of one group of one "e" at 60 WpM (a unit of 100 ms)
/// on the speaker, from set 1, as after the splash.
inline void oneSecondOfE(TfrmCW& w)
{
    w.frameMarks.ready = true;
    w.spnBpm->setValue(60);
    w.spnGruppenZahl->setValue(1);
    w.ckbBlaster->setChecked(false);
    w.cmbBu->setEditText(QStringLiteral("e"));
    w.rbtGruppen->setChecked(true);
    w.rbtMenge1->setChecked(true);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        window = std::make_unique<TfrmCW>(timers, bus);
        window->show();
    }
    void TearDown() override { window.reset(); }

    /// Shows page `index` by clicking its tab.
    void clickTab(int index)
    {
        QTabBar* tabs = window->tabTabSet;
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
    }

    VirtualTimerService timers;
    WindowBus bus{timers};
    std::unique_ptr<TfrmCW> window;
};

/// The program as it starts: the window created and read from the settings
/// file at `path`, then shown; on its own virtual clock and port bus.
struct StartedProgram {
    explicit StartedProgram(const QString& path)
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        w = std::make_unique<TfrmCW>(timers, bus);
        w->environmentEntries = {"HOME=/nowhere"};
        w->FormCreate(path);
        w->show();
    }
    ~StartedProgram() { w.reset(); }

    /// Asks to close and answers "Ja"/"Yes" as soon as the dialog is up.
    bool exitConfirmed()
    {
        QTimer::singleShot(0, [this] { w->frmDlg()->btnOK->click(); });
        return w->close();
    }

    VirtualTimerService timers{0};
    RecordingBus bus{&timers};
    std::unique_ptr<TfrmCW> w;
};

/// The window on the emulated PC, its sound heard offline and each run
/// recorded as the program records it for saving.
class RecordedWindowTest : public ::testing::Test {
protected:
    RecordedWindowTest() { window.runRecorder = &recorder; }

    struct FusionStyle {
        FusionStyle() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }
    } style;   // before the window is made
    VirtualTimerService timers;
    OfflineSoundSink heard{timers.nowMs()};
    RunRecorder recorder{heard};
    EmulatedPc pc{timers, recorder, EmulatedPc::kDefaultCardBase};
    TfrmCW window{timers, pc};
};
