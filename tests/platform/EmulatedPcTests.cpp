// The emulated PC's port decoding and the ports that answer at once.

#include "AudioAnalysis.h"

#include "platform/audio/EmulatedPc.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using audiotest::ManualClock;

// Stands in for the sound renderer and keeps the writes in order of arrival, so a test can check
// port, value and stamp one by one.
class RecordingSink final : public SoundSink {
public:
    void submit(const ChipWrite& w) override { writes.push_back(w); }
    std::vector<ChipWrite> writes;
};

struct Decode {
    uint16_t cardBase;
    uint16_t port;
    // Empty when the write must not reach the sink at all.
    std::optional<ChipPort> reaches;
};

class EmulatedPcDecode : public ::testing::TestWithParam<Decode> {};

TEST_P(EmulatedPcDecode, WriteReachesItsRegisterOrNothing)
{
    const Decode& d = GetParam();
    ManualClock clock;
    // A value other than zero, so that a stamp left at a default would not pass for the clock's
    // time.
    clock.now = 1234;
    RecordingSink sink;
    EmulatedPc pc(clock, sink, d.cardBase);
    pc.out(d.port, 0x5A);
    if (!d.reaches) {
        EXPECT_TRUE(sink.writes.empty());
        return;
    }
    ASSERT_EQ(sink.writes.size(), 1u);
    EXPECT_EQ(sink.writes[0].port, *d.reaches);
    EXPECT_EQ(sink.writes[0].value, 0x5A);
    EXPECT_EQ(sink.writes[0].stampMs, 1234);
}

// The offsets from the card's base decide: +0 and +8 are the address port, +1 and +9 the data
// port, +2 and +3 the second pair. With base 0x240, port 0x243 is therefore OplData2, while 0x220
// reaches nothing. Port 0x389 reaches OplData with either base.
INSTANTIATE_TEST_SUITE_P(
    Ports, EmulatedPcDecode,
    ::testing::Values(
        Decode{0x220, 0x43, ChipPort::PitControl}, Decode{0x220, 0x42, ChipPort::PitCounter2},
        Decode{0x220, 0x61, ChipPort::SpeakerGate},
        Decode{0x220, 0x220, ChipPort::OplAddress}, Decode{0x220, 0x221, ChipPort::OplData},
        Decode{0x220, 0x228, ChipPort::OplAddress}, Decode{0x220, 0x229, ChipPort::OplData},
        Decode{0x220, 0x222, ChipPort::OplAddress2}, Decode{0x220, 0x223, ChipPort::OplData2},
        Decode{0x220, 0x388, ChipPort::OplAddress}, Decode{0x220, 0x389, ChipPort::OplData},
        // The card decodes its own base only; other addresses of the
        // address button reach nothing.
        Decode{0x220, 0x380, std::nullopt}, Decode{0x220, 0x381, std::nullopt},
        Decode{0x220, 0x240, std::nullopt}, Decode{0x220, 0x22A, std::nullopt},
        Decode{0x220, 0x40, std::nullopt}, Decode{0x220, 0x201, std::nullopt},
        Decode{0x240, 0x240, ChipPort::OplAddress}, Decode{0x240, 0x243, ChipPort::OplData2},
        Decode{0x240, 0x249, ChipPort::OplData}, Decode{0x240, 0x220, std::nullopt},
        Decode{0x240, 0x389, ChipPort::OplData}));

TEST(EmulatedPc, Port61ReadsBackTheSpeakerBitsOverAConstantStatus)
{
    ManualClock clock;
    RecordingSink sink;
    EmulatedPc pc(clock, sink);
    // The constant upper bits are not spelled out; the later checks compare with this first
    // reading instead.
    uint8_t idle = pc.in(0x61);
    EXPECT_EQ(idle & 0x03, 0);
    pc.out(0x61, uint8_t(idle | 3));
    EXPECT_EQ(pc.in(0x61), uint8_t(idle | 3));
    pc.out(0x61, uint8_t(idle & 0xFC));
    EXPECT_EQ(pc.in(0x61), idle);
    // The status half does not follow writes.
    pc.out(0x61, 0xF0);
    // The write had ones in the whole upper half and zeros below, yet the upper half must read as
    // it did at the start.
    EXPECT_EQ(pc.in(0x61), idle & 0xF0);
}

TEST(EmulatedPc, DspAnswersTheResetWithItsReadyMark)
{
    ManualClock clock;
    RecordingSink sink;
    EmulatedPc pc(clock, sink, 0x220);
    EXPECT_EQ(pc.in(0x22E) & 0x80, 0) << "nothing to read before a reset";
    // The reset needs both writes in this order, 1 and then 0, to base + 6. Bit 7 of base + 0xE
    // then reports a waiting byte, and base + 0xA delivers it.
    pc.out(0x226, 1);
    EXPECT_EQ(pc.in(0x22E) & 0x80, 0) << "still held in reset";
    pc.out(0x226, 0);
    EXPECT_NE(pc.in(0x22E) & 0x80, 0);
    EXPECT_EQ(pc.in(0x22A), 0xAA);
    EXPECT_EQ(pc.in(0x22E) & 0x80, 0) << "the byte has been taken";
    EXPECT_TRUE(sink.writes.empty()) << "the DSP makes no sound";
}

TEST(EmulatedPc, NoDspAnswersAtAnotherBase)
{
    ManualClock clock;
    RecordingSink sink;
    EmulatedPc pc(clock, sink, 0x220);
    pc.out(0x246, 1);
    pc.out(0x246, 0);
    // 0xFF has bit 7 set as well, so the ready bit alone does not prove that a card is there; the
    // mark 0xAA does.
    EXPECT_EQ(pc.in(0x24E), 0xFF);
    EXPECT_EQ(pc.in(0x24A), 0xFF);
}

TEST(EmulatedPc, UndecodedPortsReadFF)
{
    ManualClock clock;
    RecordingSink sink;
    EmulatedPc pc(clock, sink);
    // 0x389 is in the list although writes to it reach OplData: the data ports can be written but
    // not read back.
    for (uint16_t port : {0x0000, 0x0040, 0x0300, 0x0380, 0x0221, 0x0229, 0x0389, 0x03FF})
        EXPECT_EQ(pc.in(port), 0xFF) << std::hex << port;
}

TEST(EmulatedPc, GamePortButtonOneIsTheKey)
{
    ManualClock clock;
    RecordingSink sink;
    EmulatedPc pc(clock, sink);
    EXPECT_EQ(pc.in(0x201), 0xF0);
    pc.setKeyDown(true);
    // The button is active low: pressing it clears bit 4, which turns 0xF0 into 0xE0.
    EXPECT_EQ(pc.in(0x201), 0xE0);
    pc.out(0x201, 0x00);   // the one-shot trigger changes nothing here
    EXPECT_EQ(pc.in(0x201), 0xE0);
    pc.setKeyDown(false);
    EXPECT_EQ(pc.in(0x201), 0xF0);
}

TEST(EmulatedPc, EveryWriteCarriesTheClockOfItsMoment)
{
    ManualClock clock;
    RecordingSink sink;
    EmulatedPc pc(clock, sink);
    clock.now = 100;
    audiotest::speakerOn(pc, 1791);
    clock.now = 130;
    audiotest::speakerOff(pc);
    // Turning the speaker on takes four port writes and turning it off takes one. The first four
    // must carry 100 and the fifth 130, so a stamp is taken per write and not once for the whole
    // run.
    ASSERT_EQ(sink.writes.size(), 5u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(sink.writes[i].stampMs, 100);
    EXPECT_EQ(sink.writes[4].stampMs, 130);
}

TEST(EmulatedPc, CardBaseFromTheBlasterVariable)
{
    struct Case {
        const char* value;
        std::optional<uint16_t> base;
    };
    // The digits after the A are hexadecimal, its case and its place in the string do not matter,
    // and a base of zero counts as none.
    const Case cases[] = {{"A220 I5 D1 T4", 0x220}, {"a240 i7", 0x240}, {"I5 D1 A280", 0x280},
                          {"I5 D1", std::nullopt}, {"AXYZ I5", std::nullopt}, {"", std::nullopt},
                          {"A0", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(EmulatedPc::cardBaseFromBlaster(c.value), c.base) << c.value;
}

} // namespace
