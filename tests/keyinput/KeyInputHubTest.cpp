// The hub: edges from any thread reach the GUI thread in time order, merged
// over the inputs, repeats dropped, the game port set before the signal.

#include "platform/VirtualTimerService.h"
#include "platform/audio/EmulatedPc.h"
#include "platform/keyinput/KeyInputHub.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <ostream>
#include <random>
#include <thread>
#include <vector>

namespace {

struct DiscardSound : SoundSink {
    void submit(const ChipWrite&) override {}
};

struct Edge {
    bool down;
    TimeMs atMs;
    uint8_t portByte;   // what the game port read inside the handler
    bool operator==(const Edge& o) const { return down == o.down && atMs == o.atMs; }
};

void PrintTo(const Edge& e, std::ostream* os) { *os << (e.down ? "down@" : "up@") << e.atMs; }

Edge down(TimeMs t) { return {true, t, 0}; }
Edge up(TimeMs t) { return {false, t, 0}; }

class HubTest : public ::testing::Test {
protected:
    HubTest()
    {
        QObject::connect(&hub, &KeyInputHub::keyEdge, [this](bool d, TimeMs t) {
            edges.push_back({d, t, pc.in(EmulatedPc::kGamePort)});
        });
    }

    void pump()
    {
        while (timers.processPending()) {
        }
    }

    VirtualTimerService timers{1000};
    DiscardSound sound;
    EmulatedPc pc{timers, sound};
    KeyInputHub hub{timers, [this](bool d) { pc.setKeyDown(d); }};
    std::vector<Edge> edges;
};

} // namespace

TEST_F(HubTest, EdgesArriveThroughThePumpWithTheGamePortAlreadySet)
{
    hub.setKey(true, 1005);
    EXPECT_TRUE(edges.empty()) << "delivered before the pump ran";
    pump();
    hub.setKey(false, 1090);
    pump();

    ASSERT_EQ(edges, (std::vector<Edge>{down(1005), up(1090)}));
    EXPECT_EQ(edges[0].portByte, 0xE0);
    EXPECT_EQ(edges[1].portByte, 0xF0);
    EXPECT_FALSE(hub.keyDown());
    EXPECT_EQ(hub.lastEdgeMs(), 1090);
}

TEST_F(HubTest, RepeatsAndOverlappingInputsMakeOneKey)
{
    struct Step {
        KeySource source;
        bool down;
        TimeMs atMs;
    };
    // Keyboard auto-repeat, then the mouse pressed while the keyboard still
    // holds the key, the keyboard released first, the mouse last.
    const Step steps[] = {
        {KeySource::Keyboard, true, 10},  {KeySource::Keyboard, true, 40},
        {KeySource::Keyboard, true, 70},  {KeySource::Mouse, true, 80},
        {KeySource::Keyboard, false, 90}, {KeySource::Mouse, true, 95},
        {KeySource::Mouse, false, 130},   {KeySource::Mouse, false, 140},
        {KeySource::Midi, false, 150},    {KeySource::Midi, true, 200},
        {KeySource::Midi, false, 260},
    };
    for (const Step& s : steps) {
        hub.setKey(s.source, s.down, s.atMs);
        pump();
    }
    EXPECT_EQ(edges, (std::vector<Edge>{down(10), up(130), down(200), up(260)}));
}

TEST_F(HubTest, LeversReachTheKeyerWithoutKeyingAndTheKeyerKeysAtOnce)
{
    std::vector<std::pair<KeyChannel, Edge>> levers;
    QObject::connect(&hub, &KeyInputHub::leverEdge, [&](KeyChannel lever, bool d, TimeMs t) {
        levers.push_back({lever, {d, t, pc.in(EmulatedPc::kGamePort)}});
        if (lever == KeyChannel::Dit)
            hub.keyerKey(d, t);   // as the keyer does for its first mark
    });
    // The dit lever on the keyboard and on the mouse make one lever; the dah
    // lever is a lever of its own, and a straight key still keys beside them.
    hub.setLever(KeySource::Keyboard, KeyChannel::Dit, true, 10);
    hub.setLever(KeySource::Mouse, KeyChannel::Dit, true, 20);
    hub.setLever(KeySource::Keyboard, KeyChannel::Dah, true, 25);
    hub.setLever(KeySource::Keyboard, KeyChannel::Dit, false, 30);
    hub.setLever(KeySource::Mouse, KeyChannel::Dit, false, 40);
    hub.setLever(KeySource::Keyboard, KeyChannel::Dah, false, 45);
    hub.setKey(KeySource::Midi, true, 50);
    hub.setKey(KeySource::Midi, false, 60);
    pump();

    ASSERT_EQ(levers.size(), 4u);
    EXPECT_EQ(levers[0].first, KeyChannel::Dit);
    EXPECT_EQ(levers[0].second, down(10));
    EXPECT_EQ(levers[0].second.portByte, 0xF0) << "a lever keyed the game port";
    EXPECT_EQ(levers[1].first, KeyChannel::Dah);
    EXPECT_EQ(levers[1].second, down(25));
    EXPECT_EQ(levers[2].second, up(40));
    EXPECT_EQ(levers[3].second, up(45));
    EXPECT_EQ(edges, (std::vector<Edge>{down(10), up(40), down(50), up(60)}));
    EXPECT_EQ(edges[0].portByte, 0xE0);
}

TEST_F(HubTest, ABatchIsDeliveredInTimeOrderWhateverOrderItWasReportedIn)
{
    hub.setKey(KeySource::Serial, true, 1200);
    hub.setKey(KeySource::Joystick, true, 1100);   // reported later, happened earlier
    hub.setKey(KeySource::Joystick, false, 1150);
    hub.setKey(KeySource::Serial, false, 1300);
    pump();
    EXPECT_EQ(edges, (std::vector<Edge>{down(1100), up(1150), down(1200), up(1300)}));
}

TEST_F(HubTest, AReportOlderThanWhatWasDeliveredCountsAsHappeningThen)
{
    hub.setKey(KeySource::Keyboard, true, 500);
    pump();
    hub.setKey(KeySource::Serial, true, 450);
    hub.setKey(KeySource::Keyboard, false, 480);   // late: both before the edge shown at 500
    hub.setKey(KeySource::Serial, false, 520);
    pump();
    EXPECT_EQ(edges, (std::vector<Edge>{down(500), up(520)}));
}

TEST_F(HubTest, AHandlerThatPumpsDoesNotLetLaterEdgesOvertake)
{
    // The first edge's handler pumps (as a waiting loop does) while more
    // edges come in: they follow it, none jumps ahead of the rest of its batch.
    bool pumped = false;
    QObject::connect(&hub, &KeyInputHub::keyEdge, [&](bool, TimeMs) {
        if (pumped)
            return;
        pumped = true;
        hub.setKey(KeySource::Serial, true, 1300);
        hub.setKey(KeySource::Serial, false, 1400);
        pump();
    });
    hub.setKey(KeySource::Midi, true, 1000);
    hub.setKey(KeySource::Midi, false, 1100);
    pump();
    EXPECT_EQ(edges, (std::vector<Edge>{down(1000), up(1100), down(1300), up(1400)}));
}

TEST(KeyInputHubLifetime, ADeliveryPostedForAHubThatIsGoneDoesNothing)
{
    VirtualTimerService timers;
    int calls = 0;
    {
        KeyInputHub hub(timers, [&calls](bool) { ++calls; });
        hub.setKey(true, 0);
    }
    while (timers.processPending()) {
    }
    EXPECT_EQ(calls, 0);
}

// Four inputs, each on its own thread, key at the same time; the GUI thread
// gets the edges the merged key really had, judged from every report sorted
// by time.
TEST_F(HubTest, InputsOnTheirOwnThreadsMergeIntoTheKeyTheirReportsDescribe)
{
    constexpr int kThreads = 4;
    constexpr int kPresses = 200;
    struct Report {
        KeySource source;
        bool down;
        TimeMs atMs;
    };
    std::vector<std::vector<Report>> sent(kThreads);
    std::atomic<TimeMs> clock{1000};
    const KeySource sources[kThreads] = {KeySource::Keyboard, KeySource::Midi, KeySource::Serial,
                                         KeySource::Joystick};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            std::mt19937 random(unsigned(i + 1));
            for (int n = 0; n < kPresses; ++n) {
                for (bool d : {true, false}) {
                    // Each report gets a distinct time, as edges on a real clock
                    // would; some are repeated, as auto-repeat does.
                    const TimeMs t = clock.fetch_add(1 + TimeMs(random() % 3));
                    hub.setKey(sources[i], d, t);
                    sent[size_t(i)].push_back({sources[i], d, t});
                    if (random() % 4 == 0)
                        hub.setKey(sources[i], d, t);
                }
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    pump();

    std::vector<Report> all;
    for (auto& v : sent)
        all.insert(all.end(), v.begin(), v.end());
    std::sort(all.begin(), all.end(), [](const Report& a, const Report& b) { return a.atMs < b.atMs; });
    std::vector<Edge> expected;
    int held = 0;
    for (const Report& r : all) {
        held += r.down ? 1 : -1;
        if (r.down && held == 1)
            expected.push_back(down(r.atMs));
        if (!r.down && held == 0)
            expected.push_back(up(r.atMs));
    }
    ASSERT_GT(expected.size(), 20u);
    EXPECT_EQ(edges, expected);
    EXPECT_EQ(pc.in(EmulatedPc::kGamePort), 0xF0);
}

// While the GUI thread keeps pumping, edges cross in many small batches: they
// still alternate, never go back in time, and the game port follows each one.
TEST_F(HubTest, EdgesStayOrderedWhileTheGuiThreadPumpsConcurrently)
{
    std::atomic<TimeMs> clock{1000};
    std::atomic<int> running{3};
    std::vector<std::thread> threads;
    const KeySource sources[] = {KeySource::Midi, KeySource::Serial, KeySource::Joystick};
    for (KeySource s : sources) {
        threads.emplace_back([&, s] {
            for (int n = 0; n < 300; ++n) {
                hub.setKey(s, true, clock.fetch_add(1));
                hub.setKey(s, false, clock.fetch_add(1));
            }
            --running;
        });
    }
    bool portAgreed = true;
    QObject::connect(&hub, &KeyInputHub::keyEdge, [&](bool d, TimeMs) {
        portAgreed &= pc.in(EmulatedPc::kGamePort) == (d ? 0xE0 : 0xF0);
    });
    while (running > 0)
        pump();
    for (std::thread& t : threads)
        t.join();
    pump();

    ASSERT_FALSE(edges.empty());
    for (size_t i = 0; i < edges.size(); ++i) {
        EXPECT_EQ(edges[i].down, i % 2 == 0) << "edge " << i;
        if (i > 0) {
            EXPECT_GE(edges[i].atMs, edges[i - 1].atMs) << "edge " << i;
        }
    }
    EXPECT_FALSE(edges.back().down);
    EXPECT_TRUE(portAgreed);
}
