/*
 * Keys short texts on a virtual clock and compares the tone edges seen by a recording bus with
 * times worked out by hand. A producer puts one character at a time into a single slot, nextChar
 * with its flag charTaken, and the timer's ticks take it out and key it; KeyText does this for a
 * whole text and returns false when it was stopped. At 60 BpM a dot lasts 100 ms and a dash 300,
 * an element gap 100, and a character gap adds 200 and a word gap 400. The engine has to be
 * prepared before anything is keyed.
 */
#include "engine/MorseEngine.h"
#include "platform/VirtualTimerService.h"
#include "support/RecordingBus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Edge = SpeakerEdge;

// The engine works on the clock and the bus, and seq and st are references into the engine, so the
// declaration order matters.
class SequencerTest : public ::testing::Test {
protected:
    VirtualTimerService clock{0};
    RecordingBus bus{&clock};
    MorseEngine engine{clock, bus};
    SendSequencer& seq = engine.sequencer;
    SequencerState& st = engine.state;

    // The rhythm must be set first, because prepareProducer computes the timing from it. Clearing
    // the bus afterwards leaves just the edges of the keyed text.
    void prepare(int16_t bpm)
    {
        engine.fixedHost.rhythm.lerngerecht = false;
        engine.prepareProducer(bpm, ToneSettings{});
        bus.writes.clear();
    }

    std::vector<Edge> edges() const { return bus.speakerEdges(); }
};

TEST_F(SequencerTest, TwoLettersAt60BpmTickByTick)
{
    prepare(60);
    std::vector<TimeMs> handOvers;
    seq.StartProducer(SendSequencer::kRunStartIntervalMs, false);
    for (char c : std::string("ETE")) {
        ASSERT_FALSE(seq.SendChar(uint8_t(c)));
        handOvers.push_back(clock.actualNowMs());
    }
    ASSERT_FALSE(seq.WaitForHandOver());
    handOvers.push_back(clock.actualNowMs());
    // The slot is free at once, then E is taken at 50, T at 300, the next at 900.
    EXPECT_EQ(handOvers, (std::vector<TimeMs>{0, 50, 300, 900}));
    // E sounds from 100 to 200 and its element gap ends at 300, where T is taken; the character
    // gap puts T at 500. The last E is taken at 900, but the clock stops there, so it has no
    // edges.
    EXPECT_EQ(edges(), (std::vector<Edge>{{100, true}, {200, false}, {500, true}, {800, false}}));
}

TEST_F(SequencerTest, GapsBetweenCharacters)
{
    struct Row {
        const char* text;
        std::vector<Edge> expected;
    };
    // In the first row the silence of 700 is element gap 100, character gap 200 and word gap 400.
    // In the second, '^' adds a further 200 to the usual 300, so the next E starts at 700.
    const Row rows[] = {
        // a word space: 7 units of silence, the T follows without character gap
        {"E T", {{100, true}, {200, false}, {900, true}, {1200, false}}},
        // a character without a pattern adds one character gap
        {"E^E", {{100, true}, {200, false}, {700, true}, {800, false}}},
        // & keys E S: '+' is one character gap inside the pattern
        {"&", {{100, true}, {200, false}, {500, true}, {600, false}, {700, true}, {800, false}, {900, true}, {1000, false}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        bus.writes.clear();
        // A fresh clock and engine per row make the times start from 0 again; the swap below lets
        // the fixture's edges() read the result.
        VirtualTimerService c{0};
        RecordingBus b{&c};
        MorseEngine e{c, b};
        e.fixedHost.rhythm.lerngerecht = false;
        e.prepareProducer(60, ToneSettings{});
        b.writes.clear();
        ASSERT_TRUE(e.sequencer.KeyText(r.text, false, SendSequencer::kRunStartIntervalMs));
        std::swap(bus.writes, b.writes);
        EXPECT_EQ(edges(), r.expected);
    }
}

TEST_F(SequencerTest, StartSignalKaThenSilenceOfOneWordSpace)
{
    prepare(60);
    seq.StartProducer(SendSequencer::kRunStartIntervalMs, true);
    ASSERT_FALSE(seq.SendChar('E'));
    ASSERT_FALSE(seq.WaitForHandOver());
    // KA's last dash ends at 1550; element gap and character gap bring the clock to 1850. The word
    // gap of 400 then puts E at 2250.
    EXPECT_EQ(clock.actualNowMs(), 1850);   // E is loaded with the word gap of KA
    const double expectedStart = 1850 / kMsPerDay;   // the monotonic run clock, in days
    EXPECT_DOUBLE_EQ(st.runStartTime, expectedStart);   // taken before KA's final word gap
    // Refills the slot by hand with a blank, so that this wait carries the clock on past the
    // sounding of E.
    st.charTaken = false;
    st.nextChar = ' ';
    ASSERT_FALSE(seq.WaitForHandOver());
    EXPECT_EQ(edges(), (std::vector<Edge>{{50, true}, {350, false}, {450, true}, {550, false}, {650, true},
                                          {950, false}, {1050, true}, {1150, false}, {1250, true}, {1550, false},
                                          {2250, true}, {2350, false}}));
}

TEST_F(SequencerTest, AProducerWithoutStartSignalKeysNoRestOfAStoppedOne)
{
    prepare(60);
    clock.callAt(500, [&] { EXPECT_TRUE(seq.RequestStop()); });   // inside KA's first dot
    EXPECT_FALSE(seq.KeyText("E", true, SendSequencer::kRunStartIntervalMs));
    // Drops what was keyed of KA, so a leftover of it would show up as extra edges in the second
    // run.
    bus.writes.clear();
    const TimeMs listenAt = clock.actualNowMs();
    // A listen button afterwards: E alone, one interval after its start.
    ASSERT_TRUE(seq.KeyText("E", false, SendSequencer::kListenStartIntervalMs));
    EXPECT_EQ(edges(), (std::vector<Edge>{{listenAt + 160, true}, {listenAt + 260, false}}));
}

TEST_F(SequencerTest, StopDuringAWordSpaceTakesEffectAtOnce)
{
    prepare(60);
    // After E the word space lasts from 500 to 900, so 600 falls inside it, and T, due at 900,
    // must not sound.
    clock.callAt(600, [&] { EXPECT_TRUE(seq.RequestStop()); });
    EXPECT_FALSE(seq.KeyText("E T", false, SendSequencer::kRunStartIntervalMs));
    EXPECT_EQ(clock.actualNowMs(), 600);
    EXPECT_EQ(edges(), (std::vector<Edge>{{100, true}, {200, false}}));
    EXPECT_FALSE(engine.ftmTimer.Enabled());
    EXPECT_FALSE(st.acceptChars);
    EXPECT_EQ(st.nextChar, 0);
    EXPECT_EQ(engine.fixedHost.accounted, 1);
}

TEST_F(SequencerTest, StopDuringTheGapOfASpelledUmlautWaitsForItsSecondLetter)
{
    engine.tables.ApplyUmlautSetting(false);
    prepare(60);
    // 750 lies in the gap between A, which ends at 600, and E, which starts at 900. RequestStop
    // returns false here, and the run ends at 1100, after E and its element gap.
    clock.callAt(750, [&] { EXPECT_FALSE(seq.RequestStop()); });
    EXPECT_FALSE(seq.KeyText("\xC4\xC4", false, SendSequencer::kRunStartIntervalMs));
    // A, then element gap + character gap, then E; the second Ä never starts.
    EXPECT_EQ(edges(), (std::vector<Edge>{{100, true}, {200, false}, {300, true}, {600, false}, {900, true}, {1000, false}}));
    EXPECT_EQ(clock.actualNowMs(), 1100);
}

TEST_F(SequencerTest, PauseAtTheEndOfTheCharacterAndResumeOneIntervalLater)
{
    prepare(60);
    TimeMs pausedAt = -1;
    clock.callAt(150, [&] {
        // Pause returns only when the character is finished: called at 150 during the dot, it
        // comes back at 300, after the element gap. Resume at 1000 then lets the character gap of
        // 200 pass before the second E.
        seq.Pause();
        pausedAt = clock.actualNowMs();
    });
    clock.callAt(1000, [&] { seq.Resume(); });
    ASSERT_TRUE(seq.KeyText("EE", false, SendSequencer::kRunStartIntervalMs));
    EXPECT_EQ(pausedAt, 300);
    EXPECT_EQ(edges(), (std::vector<Edge>{{100, true}, {200, false}, {1200, true}, {1300, false}}));
}

TEST_F(SequencerTest, SpeedChangeTakesEffectAtTheNextElement)
{
    prepare(60);
    clock.callAt(250, [&] {
        // The dash that is sounding keeps its 300 ms. From 400 on the unit is 50, so the gaps take
        // 50 + 100 and the second dash 150.
        st.speedBpm = 120;
        st.timingDirty = true;
    });
    ASSERT_TRUE(seq.KeyText("TT", false, SendSequencer::kRunStartIntervalMs));
    EXPECT_EQ(edges(), (std::vector<Edge>{{100, true}, {400, false}, {550, true}, {700, false}}));
}

TEST_F(SequencerTest, AnUnrefreshedSlotIsKeyedAgainAndAgain)
{
    prepare(60);
    seq.StartProducer(SendSequencer::kListenStartIntervalMs, false);
    ASSERT_FALSE(seq.SendChar('E'));
    for (int i = 0; i < 4; ++i) {
        // nextChar still holds E, so clearing the flag alone offers it again. The fourth hand-over
        // only loads it; FinishRun comes before it sounds.
        st.charTaken = false;   // hand-over without writing a new character
        ASSERT_FALSE(seq.WaitForHandOver());
    }
    engine.host.FinishRun();
    EXPECT_EQ(edges().size(), 6u);   // E three times
}

TEST_F(SequencerTest, TheFinalArIsKeyedExactlyOnce)
{
    prepare(60);
    ASSERT_TRUE(seq.KeyText("E +", false, SendSequencer::kRunStartIntervalMs));
    int tones = 0;
    for (const Edge& e : edges())
        tones += e.on;
    // One dot for E and the five elements of ".-.-."; a repeated AR would make it 11. KeyText must
    // therefore not leave its last character to be keyed again.
    EXPECT_EQ(tones, 1 + 5);
    EXPECT_FALSE(engine.ftmTimer.Enabled());
    EXPECT_TRUE(st.betweenChars);
}

TEST_F(SequencerTest, SilenceLongerThanTheTimersSixteenBitsKeepsItsFullLength)
{
    // Must come before prepare, which derives the timing from it: the unit is 600 ms, and the word
    // gap is 600 * (300 - 3) = 178200.
    engine.fixedHost.rhythm = RhythmSettings{50, 300, 300, 30000, false};
    prepare(10);
    ASSERT_EQ(engine.timing.wordGapMs, 178200);
    ASSERT_TRUE(seq.KeyText("E E", false, SendSequencer::kRunStartIntervalMs));
    auto e = edges();
    ASSERT_EQ(e.size(), 4u);
    // The whole silence is 180000 ms, well above the 65535 that fit into 16 bits, so it can't be a
    // single timer interval.
    EXPECT_EQ(e[2].timeMs - e[1].timeMs, 600 + 1200 + 178200);
}

TEST_F(SequencerTest, ZeroAndNegativeDurationsBecomeTheTimersMinimum)
{
    engine.fixedHost.rhythm = RhythmSettings{50, 50, 50, 200, false};   // typed below the minima
    prepare(600);
    // These two checks make sure the settings really give such small values; otherwise the
    // expectations below would prove nothing.
    ASSERT_LT(engine.timing.dashMs, 10);
    ASSERT_LT(engine.timing.charGapMs, 0);
    ASSERT_TRUE(seq.KeyText("TT", false, SendSequencer::kRunStartIntervalMs));
    auto e = edges();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[1].timeMs - e[0].timeMs, engine.timing.dashMs);
    EXPECT_EQ(e[2].timeMs - e[1].timeMs, engine.timing.elementGapMs + 1);   // character gap -5 → 1 ms
}

} // namespace
