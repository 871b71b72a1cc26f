#pragma once
// Helpers for key-input tests: a hub on the virtual clock with its edges
// recorded, and a wait for what a device thread does.

#include "platform/VirtualTimerService.h"
#include "platform/keyinput/KeyInputDevice.h"
#include "platform/keyinput/KeyInputHub.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

struct KeyEdge {
    bool down;
    TimeMs atMs;
    bool operator==(const KeyEdge&) const = default;
};

inline void PrintTo(const KeyEdge& e, std::ostream* os) { *os << (e.down ? "down@" : "up@") << e.atMs; }

/// An edge of a paddle's lever.
struct LeverEdge {
    KeyChannel lever;
    bool down;
    TimeMs atMs;
    bool operator==(const LeverEdge&) const = default;
};

inline void PrintTo(const LeverEdge& e, std::ostream* os)
{
    *os << (e.lever == KeyChannel::Dit ? "dit " : "dah ") << (e.down ? "down@" : "up@") << e.atMs;
}

/// Records what a device reports, from its thread.
struct Recorder : KeyInputReceiver {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<KeyEdge> edges;
    std::vector<LeverEdge> levers;
    std::string lost;

    void keyChanged(bool down, TimeMs atMs) override
    {
        std::lock_guard lock(mutex);
        edges.push_back({down, atMs});
        arrived.notify_all();
    }
    void leverChanged(KeyChannel lever, bool down, TimeMs atMs) override
    {
        std::lock_guard lock(mutex);
        levers.push_back({lever, down, atMs});
        arrived.notify_all();
    }
    void deviceLost(const std::string& reason) override
    {
        std::lock_guard lock(mutex);
        lost = reason;
        arrived.notify_all();
    }
    /// Waits until `done` holds or five seconds have passed. Returns `done()`.
    bool waitFor(const std::function<bool()>& done)
    {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(5), done);
    }
    /// Waits for at least `n` edges.
    bool waitFor(size_t n)
    {
        return waitFor([&] { return edges.size() >= n; });
    }
    size_t count()
    {
        std::lock_guard lock(mutex);
        return edges.size();
    }
};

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
