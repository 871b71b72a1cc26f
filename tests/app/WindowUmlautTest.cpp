// The umlaut box on the preferences page, clicked on the real window: what
// the sequencer then keys for each of the twelve umlaut codes, and how much
// each counts.

#include "WindowTestSupport.h"

#include "controls/TSpinSliderEdit.h"

#include <QCheckBox>

#include <string>

namespace {

// The keyed symbols as the speaker sounded them: '.' and '-' by the length of
// each mark, '+' for a silence longer than an element gap (the gap between
// the two letters of a two-letter form).
std::string keyedSymbols(const WindowBus& bus, int32_t dotMs, int32_t elementGapMs)
{
    std::string symbols;
    TimeMs lastOff = -1;
    TimeMs on = -1;
    for (const SpeakerEdge& e : bus.speakerEdges()) {
        if (e.on) {
            if (lastOff >= 0 && e.timeMs - lastOff > elementGapMs)
                symbols += '+';
            on = e.timeMs;
        } else {
            symbols += e.timeMs - on > dotMs ? '-' : '.';
            lastOff = e.timeMs;
        }
    }
    return symbols;
}

struct UmlautCodes {
    uint8_t codes[4];      // DOS lower, DOS upper, Windows upper, Windows lower
    const char* own;       // keyed with the box ticked
    const char* twoLetter; // keyed with the box unticked
};

constexpr UmlautCodes kUmlauts[] = {
    {{0x84, 0x8E, 0xC4, 0xE4}, ".-.-", ".-+."},
    {{0x94, 0x99, 0xD6, 0xF6}, "---.", "---+."},
    {{0x81, 0x9A, 0xDC, 0xFC}, "..--", "..-+."},
};

} // namespace

class UmlautWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window->spnBpm->setValue(600);   // unit 10 ms: dot 10, dash 30, element gap 10
        clickTab(5);
    }

    std::string keyed(uint8_t code)
    {
        MorseEngine& engine = window->engine();
        engine.prepareProducer(engine.state.speedBpm, window->toneSettings());
        bus.writes.clear();
        EXPECT_TRUE(engine.sequencer.KeyText(std::string(1, char(code))));
        return keyedSymbols(bus, engine.timing.dotMs, engine.timing.elementGapMs);
    }

    void clickUmlautBox()
    {
        window->wordListStale = false;
        QCheckBox* box = window->ckbUmlaute;
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
    }
};

TEST_F(UmlautWindowTest, TheBoxSwitchesAllTwelveCodesBothWaysAtOnce)
{
    ASSERT_TRUE(window->ckbUmlaute->isChecked());
    const MorseTables& tables = window->engine().tables;

    clickUmlautBox();
    ASSERT_FALSE(window->ckbUmlaute->isChecked());
    EXPECT_TRUE(window->wordListStale);
    for (const UmlautCodes& u : kUmlauts) {
        for (uint8_t code : u.codes) {
            EXPECT_EQ(keyed(code), u.twoLetter) << int(code);
            EXPECT_EQ(tables.weight(code), 2) << int(code);
        }
    }
    // ß does not depend on the box.
    EXPECT_EQ(keyed(0xDF), "...+...");

    clickUmlautBox();
    ASSERT_TRUE(window->ckbUmlaute->isChecked());
    EXPECT_TRUE(window->wordListStale);
    for (const UmlautCodes& u : kUmlauts) {
        for (uint8_t code : u.codes) {
            EXPECT_EQ(keyed(code), u.own) << int(code);
            EXPECT_EQ(tables.weight(code), 1) << int(code);
        }
    }
    EXPECT_EQ(keyed(0xDF), "...+...");
    EXPECT_EQ(tables.weight(0xDF), 2);
}
