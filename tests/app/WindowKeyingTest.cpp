// The engine keys with what the window's controls hold: the sequencer asks
// the window for the timing and the tone, and the key picture follows.

#include "WindowTestSupport.h"

#include "app/KeyPicture.h"
#include "controls/TSpinSliderEdit.h"

#include <QCheckBox>

namespace {

struct Mark {
    TimeMs onMs;
    TimeMs offMs;
};

// Speaker marks: each tone from its on edge to its off edge.
std::vector<Mark> speakerMarks(const WindowBus& bus)
{
    std::vector<Mark> marks;
    for (const SpeakerEdge& e : bus.speakerEdges()) {
        if (e.on)
            marks.push_back({e.timeMs, -1});
        else
            marks.back().offMs = e.timeMs;
    }
    return marks;
}

} // namespace

TEST_F(WindowTest, TheSequencerKeysWithTheSpeedRhythmAndToneOfTheControls)
{
    window->spnBpm->setValue(600);     // unit 10 ms
    window->spnRatio->setValue(90);    // dot 18 ms, element gap 2 ms
    window->spnTon->setValue(800);
    MorseEngine& engine = window->engine();
    engine.prepareProducer(engine.state.speedBpm, window->toneSettings());
    bus.writes.clear();

    ASSERT_TRUE(engine.sequencer.KeyText("ee"));

    const std::vector<Mark> marks = speakerMarks(bus);
    ASSERT_GE(marks.size(), 2u);
    for (const Mark& m : marks)
        EXPECT_EQ(m.offMs - m.onMs, 18);
    // Element gap 2 + character gap (300 - 100) % of 10 ms = 22 ms.
    EXPECT_EQ(marks[1].onMs - marks[0].offMs, 22);
    // The speaker divisor comes from the tone spin.
    const uint16_t divisor = uint16_t(1193180 / 800);
    bool divisorWritten = false;
    for (size_t i = 0; i + 1 < bus.writes.size(); ++i)
        if (bus.writes[i].port == 0x42 && bus.writes[i + 1].port == 0x42)
            divisorWritten |= bus.writes[i].value == (divisor & 0xFF) && bus.writes[i + 1].value == (divisor >> 8);
    EXPECT_TRUE(divisorWritten);
    EXPECT_FALSE(window->Image1->pressedShown());
}

TEST_F(WindowTest, ASpeedChangeDuringKeyingTakesEffectAtTheNextElement)
{
    window->spnBpm->setValue(600);
    MorseEngine& engine = window->engine();
    engine.prepareProducer(engine.state.speedBpm, window->toneSettings());
    bus.writes.clear();
    // Halfway through, the user steps the speed down to 300 BpM.
    timers.callAt(timers.nowMs() + 300, [this] { window->spnBpm->setValue(300); });

    ASSERT_TRUE(engine.sequencer.KeyText("eeeeeeeeeeeeeeeeeeee"));

    const std::vector<Mark> marks = speakerMarks(bus);
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks.front().offMs - marks.front().onMs, 10);
    EXPECT_EQ(marks.back().offMs - marks.back().onMs, 20);
    EXPECT_EQ(engine.timing.unitMs, 20);
}

TEST_F(WindowTest, KeyingBelowSixtyBpmStretchesTheGapsAndShowsThem)
{
    window->spnBpm->setValue(30);
    MorseEngine& engine = window->engine();
    engine.prepareProducer(engine.state.speedBpm, window->toneSettings());
    bus.writes.clear();

    ASSERT_TRUE(engine.sequencer.KeyText("ee"));

    const std::vector<Mark> marks = speakerMarks(bus);
    ASSERT_GE(marks.size(), 2u);
    EXPECT_EQ(marks[0].offMs - marks[0].onMs, 100);
    EXPECT_EQ(marks[1].onMs - marks[0].offMs, 100 + 881);
    EXPECT_EQ(window->spnZA->Value(), 981);
    EXPECT_EQ(window->spnWA->Value(), 2290);
    EXPECT_TRUE(window->ckbLerngerecht->isChecked());
}
