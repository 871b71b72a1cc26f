// The key on a serial port's modem line: edges of the chosen line only, with
// the time the watching thread woke for them; a failing port is lost. The
// real port is tried on a pseudo-terminal, which has no modem lines.

#include "KeyInputTestSupport.h"

#include "platform/keyinput/SerialLineKeyInput.h"
#include "platform/keyinput/TtyModemLines.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

// The lines of a port the test sets by hand; the wait wakes on an edge of a
// watched line, exactly as the driver's does.
class FakeModemLines final : public ModemLines {
public:
    // Succeeds for any path, so the /dev/ttyUSB0 used by the tests need not exist.
    bool open(const std::string&, std::string&) override { return true; }
    void close() override {}
    Wait waitForChange(int mask, std::string& reason) override
    {
        std::unique_lock lock(mutex_);
        // The wait looks at stored flags, so an edge, interrupt or failure that came before the
        // wait began still ends it. There is no timeout: with no watched edge, only interrupt() or
        // fail() gets a thread out.
        changed_.wait(lock, [&] { return (pending_ & mask) || interrupted_ || failed_; });
        // Failure is tested first and its flag is never cleared, so it wins over a pending edge or
        // interrupt and each later wait fails as well.
        if (failed_) {
            reason = "device removed";
            return Wait::Failed;
        }
        if (interrupted_) {
            // Used up by one wait; left set, it would end the first wait after the device is
            // opened again.
            interrupted_ = false;
            return Wait::Interrupted;
        }
        // Forgets the edges of unwatched lines too. The caller learns only that something changed
        // and reads the levels with lines().
        pending_ = 0;
        return Wait::Changed;
    }
    int lines(std::string& reason) override
    {
        std::lock_guard lock(mutex_);
        if (failed_) {
            reason = "device removed";
            // Zero is a valid reading, with no line on, so failure needs a value of its own.
            return -1;
        }
        return bits_;
    }
    void interrupt() override
    {
        std::lock_guard lock(mutex_);
        interrupted_ = true;
        changed_.notify_all();
    }

    // Test side.
    void set(int bits)
    {
        std::lock_guard lock(mutex_);
        // XOR marks the lines that differ, and OR keeps earlier edges until a wait takes them.
        // Going from CTS and RI to DCD alone marks all three. Two calls before the watcher wakes
        // make one wakeup, and it then sees only the latest levels.
        pending_ |= bits_ ^ bits;
        bits_ = bits;
        changed_.notify_all();
    }
    void fail()
    {
        std::lock_guard lock(mutex_);
        failed_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int bits_ = 0;
    int pending_ = 0;
    bool interrupted_ = false;
    bool failed_ = false;
};

class SerialLineTest : public ::testing::Test {
protected:
    // The input takes ownership of the fake; `fake` is only a view of it for the test. Both it and
    // the returned reference are good until the next call, which replaces the input. The initial
    // bits are set before the input exists, so it finds them at opening.
    SerialLineKeyInput& device(ModemLines::Line line, int initialBits = 0)
    {
        auto lines = std::make_unique<FakeModemLines>();
        fake = lines.get();
        fake->set(initialBits);
        input = std::make_unique<SerialLineKeyInput>("/dev/ttyUSB0", line, clock.clock(), std::move(lines));
        return *input;
    }

    TestClock clock;
    Recorder recorder;
    FakeModemLines* fake = nullptr;
    std::unique_ptr<SerialLineKeyInput> input;
};

} // namespace

TEST_F(SerialLineTest, OnlyTheChosenLineKeysEachEdgeWithTheTimeItWasSeen)
{
    struct Case {
        ModemLines::Line line;
        int others;   // lines that change and must not key
    };
    for (const Case c : {Case{ModemLines::Cts, ModemLines::Dsr | ModemLines::Dcd},
                         Case{ModemLines::Dsr, ModemLines::Cts | ModemLines::Dcd},
                         Case{ModemLines::Dcd, ModemLines::Cts | ModemLines::Dsr}}) {
        Recorder r;
        std::string reason;
        SerialLineKeyInput& d = device(c.line);
        ASSERT_TRUE(d.open(r, reason)) << reason;
        fake->set(c.others);   // other lines: nothing
        // The watching thread reads the clock when it wakes, so the time is set before the line
        // changes, and the test waits for the edge before it moves the clock on.
        clock.ms = 2000;
        fake->set(c.others | c.line);
        ASSERT_TRUE(r.waitFor([&] { return r.edges.size() == 1; }));
        clock.ms = 2060;
        // No wait between these two calls: the watcher may see them as one change or as two.
        // Either way the chosen line drops once, at 2060.
        fake->set(c.line);   // the others drop while the key stays down: nothing
        fake->set(0);
        ASSERT_TRUE(r.waitFor([&] { return r.edges.size() == 2; }));
        // Ends the watching while `r` still exists: the recorder lives for one pass of the loop,
        // the input until the next device() call.
        d.close();
        EXPECT_EQ(r.edges, (std::vector<KeyEdge>{{true, 2000}, {false, 2060}})) << d.description();
    }
}

TEST_F(SerialLineTest, AsAPaddleEachOfTwoLinesIsALever)
{
    auto lines = std::make_unique<FakeModemLines>();
    fake = lines.get();
    // Set before the input is built, so this lever makes no change after opening and still has to
    // be reported, at 1000.
    fake->set(ModemLines::Cts);   // the dit lever is held as the port opens
    clock.ms = 1000;
    SerialLineKeyInput d("/dev/ttyUSB0", ModemLines::Cts, ModemLines::Ri, clock.clock(), std::move(lines));
    Recorder r;
    std::string reason;
    ASSERT_TRUE(d.open(r, reason)) << reason;
    ASSERT_TRUE(r.waitFor([&] { return r.levers.size() == 1; }));
    clock.ms = 1100;
    fake->set(ModemLines::Cts | ModemLines::Ri);
    ASSERT_TRUE(r.waitFor([&] { return r.levers.size() == 2; }));
    clock.ms = 1150;
    fake->set(ModemLines::Cts | ModemLines::Ri | ModemLines::Dcd);   // not a lever
    clock.ms = 1200;
    // Both levers drop in a single change, so one wakeup has to give two reports with the same
    // time, dit before dah. DCD stays on and must add nothing.
    fake->set(ModemLines::Dcd);
    // Goes straight from 2 to 4 because of the double drop; the recorder wakes this wait for each
    // report, and it goes on until both are in.
    ASSERT_TRUE(r.waitFor([&] { return r.levers.size() == 4; }));
    d.close();
    EXPECT_EQ(r.levers, (std::vector<LeverEdge>{{KeyChannel::Dit, true, 1000},
                                               {KeyChannel::Dah, true, 1100},
                                               {KeyChannel::Dit, false, 1200},
                                               {KeyChannel::Dah, false, 1200}}));
    EXPECT_TRUE(r.edges.empty()) << "a paddle's line keyed as a straight key";
    EXPECT_EQ(d.description(), "/dev/ttyUSB0 CTS/RI");
}

TEST_F(SerialLineTest, AKeyHeldWhenThePortOpensIsReportedDown)
{
    std::string reason;
    clock.ms = 1500;
    ASSERT_TRUE(device(ModemLines::Cts, ModemLines::Cts).open(recorder, reason));
    // Read straight after open() without a wait: the held key has to be reported by the time
    // open() returns, with the clock's time then.
    EXPECT_EQ(recorder.edges, (std::vector<KeyEdge>{{true, 1500}}));
    input->close();
}

TEST_F(SerialLineTest, APortThatFailsIsLostAndReportsNothingMore)
{
    std::string reason;
    ASSERT_TRUE(device(ModemLines::Cts).open(recorder, reason));
    // Wakes the watching thread with Wait::Failed; the reason it gets there is the text expected
    // in `lost`.
    fake->fail();
    ASSERT_TRUE(recorder.waitFor([&] { return !recorder.lost.empty(); }));
    EXPECT_EQ(recorder.lost, "device removed");
    // The fake still takes the new level, but its failure stays set, so neither a wait nor a
    // reading can show this press to the input.
    fake->set(ModemLines::Cts);
    input->close();
    EXPECT_TRUE(recorder.edges.empty());
}

TEST_F(SerialLineTest, ClosingEndsTheWaitAndTheKeyCanBeOpenedAgain)
{
    std::string reason;
    SerialLineKeyInput& d = device(ModemLines::Cts);
    ASSERT_TRUE(d.open(recorder, reason));
    // The fake's wait has no timeout, so close() has to interrupt it to come back.
    d.close();   // returns although no line ever changes
    // The same object is opened a second time, which needs a fresh wait that the earlier interrupt
    // does not end.
    ASSERT_TRUE(d.open(recorder, reason));
    fake->set(ModemLines::Cts);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.edges.size() == 1; }));
    d.close();
}

TEST(TtyModemLines, APseudoTerminalHasNoModemLinesAndAMissingPortIsNamed)
{
    // The master stays open to the end of the test, because the slave is usable only while it is.
    // O_NOCTTY keeps the terminal from becoming the controlling one of the test process.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    // The slave cannot be opened until it is unlocked, and a failure for that cause would not be
    // the one tested here.
    ASSERT_EQ(unlockpt(master), 0);
    // ptsname returns a static buffer that a later call may overwrite, so the name is copied at
    // once.
    const std::string slave = ptsname(master);

    TtyModemLines lines;
    std::string reason;
    EXPECT_FALSE(lines.open(slave, reason));
    EXPECT_NE(reason.find("no modem lines"), std::string::npos) << reason;
    EXPECT_FALSE(lines.open("/dev/ttyQUILLBOX-none", reason));
    EXPECT_NE(reason.find("/dev/ttyQUILLBOX-none"), std::string::npos) << reason;

    // The same through the key input: it cannot open, and says why.
    TestClock clock;
    Recorder recorder;
    // The input gets modem lines of its own, apart from `lines` above. The reason from the lower
    // layer has to come through its open() unchanged in substance.
    SerialLineKeyInput input(slave, ModemLines::Dsr, clock.clock(), std::make_unique<TtyModemLines>());
    EXPECT_FALSE(input.open(recorder, reason));
    EXPECT_NE(reason.find("no modem lines"), std::string::npos) << reason;
    ::close(master);
}
