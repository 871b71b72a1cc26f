// A device that is missing, vanishes or comes back: the key is released,
// the change is said once, and plugging it back in works.

#include "KeyInputTestSupport.h"

#include "platform/keyinput/KeyInputConnection.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

// The adapter on the other side of the cable, as the test plugs it in and out.
struct FakeAdapter {
    // Every method here and the device's open, close and stillThere take this lock. key() and
    // unplug() hold it through the call into the receiver, so close() cannot clear the receiver
    // while a report is under way. The mutex is not recursive: a receiver must not call back into
    // the device from inside keyChanged or deviceLost.
    std::mutex mutex;
    bool present = false;
    bool announcesLoss = true;   // false: vanishes without a word (only the check notices)
    int opens = 0;
    int closes = 0;
    // Set by a successful open and cleared by close, not by unplug; not owned. While it is null,
    // key() reports nothing.
    KeyInputReceiver* receiver = nullptr;

    void key(bool down, TimeMs t)
    {
        std::lock_guard lock(mutex);
        if (receiver)
            receiver->keyChanged(down, t);
    }
    // The receiver stays attached here; only close() detaches it. With announcesLoss false nothing
    // but `present` changes, so the loss shows only when stillThere() is asked.
    void unplug()
    {
        std::lock_guard lock(mutex);
        present = false;
        if (receiver && announcesLoss)
            receiver->deviceLost("unplugged");
    }
    void plugIn()
    {
        std::lock_guard lock(mutex);
        present = true;
    }
    int openCount()
    {
        std::lock_guard lock(mutex);
        return opens;
    }
};

class FakeDevice final : public KeyInputDevice {
public:
    explicit FakeDevice(FakeAdapter& adapter) : adapter_(adapter) {}
    bool open(KeyInputReceiver& receiver, std::string& reason) override
    {
        std::lock_guard lock(adapter_.mutex);
        // Counted before the check for presence, so a failed attempt shows too. That is how the
        // tests see that a retry really took place.
        ++adapter_.opens;
        if (!adapter_.present) {
            reason = "no adapter";
            return false;
        }
        adapter_.receiver = &receiver;
        return true;
    }
    void close() override
    {
        std::lock_guard lock(adapter_.mutex);
        // Only a close that ends a successful open counts. Closing twice, or after a failed open,
        // leaves the number alone, so the tests can expect exactly 1.
        if (adapter_.receiver)
            ++adapter_.closes;
        adapter_.receiver = nullptr;
    }
    bool stillThere(std::string& reason) override
    {
        std::lock_guard lock(adapter_.mutex);
        reason = "gone";
        return adapter_.present;
    }
    std::string description() const override { return "test adapter"; }

private:
    // The adapter belongs to the fixture, so its counters can still be read after the connection
    // has dropped the device.
    FakeAdapter& adapter_;
};

struct Announcement {
    KeyInputState state;
    QString detail;
};

class ConnectionTest : public ::testing::Test {
protected:
    ConnectionTest()
    {
        // Connected before any test calls start(), so the first announcement is recorded as well.
        QObject::connect(&connection, &KeyInputConnection::stateChanged,
                         [this](KeyInputState s, const QString& d) { said.push_back({s, d}); });
    }

    void start() { connection.setDevice(std::make_unique<FakeDevice>(adapter)); }
    bool waitForState(KeyInputState s)
    {
        return hub.waitFor([&] { return connection.state() == s; });
    }
    int count(KeyInputState s) const
    {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const Announcement& a : said)
            n += a.state == s;
        return n;
    }

    // Order matters: the connection refers to the hub and its clock, and its device to the
    // adapter. Members are destroyed in reverse, so the connection goes before both.
    RecordedHub hub;
    FakeAdapter adapter;
    // A long retry period: the tests ask for each retry themselves.
    KeyInputConnection connection{hub.hub, KeySource::Midi, [this] { return hub.timers.nowMs(); }, 60'000};
    std::vector<Announcement> said;
};

} // namespace

TEST_F(ConnectionTest, AMissingAdapterIsSaidOnceAndFoundWhenPluggedIn)
{
    start();
    ASSERT_TRUE(waitForState(KeyInputState::Missing));
    EXPECT_EQ(connection.detail(), "no adapter");
    // Starts at 2 because start() already made the first open. Waiting for each open before asking
    // again keeps the retries apart, and the exact count means one retry gives one open.
    for (int attempt = 2; attempt <= 4; ++attempt) {
        connection.retryNow();
        ASSERT_TRUE(hub.waitFor([&] { return adapter.openCount() == attempt; }));
    }
    // Delivers what is still queued, so that a surplus announcement would be in `said` before it
    // is counted.
    hub.pump();
    EXPECT_EQ(count(KeyInputState::Missing), 1) << "every failed retry was announced";

    adapter.plugIn();
    connection.retryNow();
    ASSERT_TRUE(waitForState(KeyInputState::Open));
    EXPECT_EQ(connection.detail(), "test adapter");
    adapter.key(true, 1100);
    adapter.key(false, 1160);
    ASSERT_TRUE(hub.waitFor([&] { return hub.edges.size() == 2; }));
    EXPECT_EQ(hub.edges, (std::vector<KeyEdge>{{true, 1100}, {false, 1160}}));
}

TEST_F(ConnectionTest, AnAdapterUnpluggedWithTheKeyDownReleasesItSaysSoOnceAndComesBack)
{
    adapter.plugIn();
    start();
    ASSERT_TRUE(waitForState(KeyInputState::Open));
    adapter.key(true, 1200);
    ASSERT_TRUE(hub.waitFor([&] { return hub.hub.keyDown(); }));

    // unplug() passes no time, so the release has to be stamped from the connection's clock, which
    // is this virtual one. Moving it to 1300 tells the release apart from the press at 1200.
    hub.timers.runUntil(1300);
    adapter.unplug();
    ASSERT_TRUE(waitForState(KeyInputState::Lost));
    ASSERT_TRUE(hub.waitFor([&] { return !hub.hub.keyDown(); }));
    EXPECT_EQ(hub.edges.back(), (KeyEdge{false, 1300}));
    EXPECT_FALSE(hub.portKeyDown);
    EXPECT_EQ(connection.detail(), "unplugged");

    // Retries while it is away stay silent, and the state stays "lost".
    const int before = adapter.openCount();
    connection.retryNow();
    ASSERT_TRUE(hub.waitFor([&] { return adapter.openCount() > before; }));
    hub.pump();
    EXPECT_EQ(count(KeyInputState::Lost), 1);
    // The failed open gives the same "no adapter" as in the test above, but a device that was open
    // before stays Lost instead of turning Missing.
    EXPECT_EQ(count(KeyInputState::Missing), 0);
    EXPECT_EQ(connection.state(), KeyInputState::Lost);

    adapter.plugIn();
    connection.retryNow();
    ASSERT_TRUE(waitForState(KeyInputState::Open));
    // key() is silent without a receiver, so this edge proves that the reopened device was given
    // one again.
    adapter.key(true, 2000);
    ASSERT_TRUE(hub.waitFor([&] { return hub.hub.keyDown(); }));
    EXPECT_EQ(hub.edges.back(), (KeyEdge{true, 2000}));
}

TEST_F(ConnectionTest, AnAdapterThatVanishesSilentlyIsNoticedByTheCheck)
{
    adapter.announcesLoss = false;
    adapter.plugIn();
    start();
    ASSERT_TRUE(waitForState(KeyInputState::Open));
    adapter.key(true, 1200);
    ASSERT_TRUE(hub.waitFor([&] { return hub.hub.keyDown(); }));

    adapter.unplug();
    connection.retryNow();   // the periodic check, now
    ASSERT_TRUE(waitForState(KeyInputState::Lost));
    // This text comes from stillThere(); a loss the adapter announced would read "unplugged". So
    // the detail shows which way the loss was noticed.
    EXPECT_EQ(connection.detail(), "gone");
    ASSERT_TRUE(hub.waitFor([&] { return !hub.hub.keyDown(); }));
    EXPECT_EQ(adapter.closes, 1);
}

TEST_F(ConnectionTest, ChoosingNoDeviceClosesTheOldOneAndReleasesItsKey)
{
    adapter.plugIn();
    start();
    ASSERT_TRUE(waitForState(KeyInputState::Open));
    adapter.key(true, 1200);
    ASSERT_TRUE(hub.waitFor([&] { return hub.hub.keyDown(); }));

    connection.setDevice(nullptr);
    // Checked without pumping: the state has changed and the old device is closed by the time
    // setDevice returns. Only the key's release is waited for.
    EXPECT_EQ(connection.state(), KeyInputState::None);
    EXPECT_EQ(adapter.closes, 1);
    ASSERT_TRUE(hub.waitFor([&] { return !hub.hub.keyDown(); }));
    hub.pump();
    EXPECT_EQ(connection.state(), KeyInputState::None) << "a stale announcement of the old device arrived";
}
