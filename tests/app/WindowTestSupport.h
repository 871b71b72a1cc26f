#pragma once
// The main window on a virtual clock and a port bus that records what the
// tone output writes, for the window tests.

#include "app/TfrmCW.h"
#include "platform/VirtualTimerService.h"

#include <QApplication>
#include <QStyleFactory>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

/// Records every port write; reads answer from a small table (the speaker
/// gate reads back what was last written to it).
class WindowBus final : public PortBus {
public:
    struct Write {
        uint16_t port;
        uint8_t value;
        TimeMs timeMs;
    };

    explicit WindowBus(const Clock& clock) : clock_(clock) {}

    void out(uint16_t port, uint8_t value) override
    {
        writes.push_back({port, value, clock_.nowMs()});
        if (port == 0x61)
            reads[0x61] = value;
    }
    uint8_t in(uint16_t port) override
    {
        auto it = reads.find(port);
        return it == reads.end() ? 0xFF : it->second;
    }

    /// (register, value) pairs written through the select port `select`
    /// and the data port after it.
    std::vector<std::pair<uint8_t, uint8_t>> registerWrites(uint16_t select) const
    {
        std::vector<std::pair<uint8_t, uint8_t>> r;
        int reg = -1;
        for (const Write& w : writes) {
            if (w.port == select)
                reg = w.value;
            else if (w.port == select + 1 && reg >= 0)
                r.emplace_back(uint8_t(reg), w.value);
        }
        return r;
    }

    /// The last value written to register `reg` through `select`; -1 if none.
    int lastRegister(uint16_t select, uint8_t reg) const
    {
        int v = -1;
        for (auto [r, value] : registerWrites(select))
            if (r == reg)
                v = value;
        return v;
    }

    std::vector<Write> writes;
    std::map<uint16_t, uint8_t> reads{{0x61, 0x30}};

private:
    const Clock& clock_;
};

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
