#pragma once
// The main window on a virtual clock and a port bus that records what the
// tone output writes, for the window tests.

#include "app/TfrmCW.h"
#include "platform/VirtualTimerService.h"
#include "support/RecordingBus.h"

#include <QApplication>
#include <QStyleFactory>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

/// The recording port bus of the engine tests, under the window tests' name.
using WindowBus = RecordingBus;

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
