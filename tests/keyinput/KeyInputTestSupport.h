#pragma once
// Helpers for key-input tests: a hub on the virtual clock with its edges
// recorded, and a wait for what a device thread does.

#include "platform/VirtualTimerService.h"
#include "platform/keyinput/KeyInputDevice.h"
#include "platform/keyinput/KeyInputHub.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <functional>
#include <ostream>
#include <vector>

struct KeyEdge {
    bool down;
    TimeMs atMs;
    bool operator==(const KeyEdge&) const = default;
};

inline void PrintTo(const KeyEdge& e, std::ostream* os) { *os << (e.down ? "down@" : "up@") << e.atMs; }

/// A thread-safe clock for device threads, set by the test.
struct TestClock {
    std::atomic<TimeMs> ms{1000};
    KeyInputClock clock()
    {
        return [this] { return ms.load(); };
    }
};

class RecordedHub {
public:
    RecordedHub()
    {
        QObject::connect(&hub, &KeyInputHub::keyEdge, [this](bool d, TimeMs t) { edges.push_back({d, t}); });
    }

    /// Delivers what is pending without moving the virtual clock.
    void pump()
    {
        QCoreApplication::processEvents();
        while (timers.processPending()) {
        }
    }

    /// Pumps, waiting for events from other threads, until `done` holds or
    /// five seconds have passed (a device that never answers). Returns `done()`.
    bool waitFor(const std::function<bool()>& done)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        for (;;) {
            pump();
            if (done())
                return true;
            if (elapsed.elapsed() > 5000)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
    }

    VirtualTimerService timers{1000};
    bool portKeyDown = false;
    KeyInputHub hub{timers, [this](bool d) { portKeyDown = d; }};
    std::vector<KeyEdge> edges;
};
