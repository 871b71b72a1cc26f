// MIDI note on/off as the key: the messages a key adapter sends, through the
// same handler RtMidi calls; and, where the machine has an ALSA sequencer, a
// virtual MIDI port that plays the adapter.

#include "KeyInputTestSupport.h"

#include "platform/keyinput/MidiKeyInput.h"

#include <rtmidi/RtMidi.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <sys/stat.h>

namespace {

// An empty result means the message is no note at all, which is different from false, a note that
// ends.
std::optional<bool> state(std::vector<unsigned char> m) { return MidiKeyInput::noteState(m.data(), m.size()); }

// Looks only for the device node; it does not show that the sequencer can be opened. The word
// `struct` is needed inside because stat is also the name of the function.
bool haveSequencer()
{
    struct stat s {};
    return stat("/dev/snd/seq", &s) == 0;
}

} // namespace

TEST(MidiNoteState, NoteOnIsDownNoteOffOrVelocityZeroIsUpTheRestIsNothing)
{
    struct Case {
        const char* what;
        std::vector<unsigned char> message;
        std::optional<bool> state;
    };
    // The upper half of the first byte is the kind of message, the lower half the channel counted
    // from 0: 0x90 is note on for channel 1, 0x9F for channel 16. The cut message has a note-on
    // status but no velocity, so it can be neither down nor up.
    const Case cases[] = {
        {"note on, channel 1", {0x90, 60, 100}, true},
        {"note on, channel 16, another note", {0x9F, 1, 1}, true},
        {"note on with velocity 0", {0x90, 60, 0}, false},
        {"note off", {0x80, 60, 64}, false},
        {"note off, channel 10", {0x89, 20, 0}, false},
        {"control change", {0xB0, 64, 127}, std::nullopt},
        {"program change", {0xC0, 5}, std::nullopt},
        {"pitch bend", {0xE0, 0, 64}, std::nullopt},
        {"a cut message", {0x90, 60}, std::nullopt},
        {"system exclusive", {0xF0, 0x7E, 0x7F, 0xF7}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(state(c.message), c.state) << c.what;
}

// The names have ALSA's form of client, port and numbers. The word "key" alone is not enough: the
// fourth name has it and is refused. Midi Through is ALSA's own loopback, not a device, and an
// empty name matches nothing.
TEST(MidiKeyInputPorts, OnlyAdaptersArePortsToListenTo)
{
    EXPECT_TRUE(MidiKeyInput::isAdapterPort("Vail Adapter:Vail Adapter MIDI 1 20:0"));
    EXPECT_TRUE(MidiKeyInput::isAdapterPort("Test key adapter:Test key 128:0"));
    EXPECT_FALSE(MidiKeyInput::isAdapterPort("Midi Through:Midi Through Port-0 14:0"));
    EXPECT_FALSE(MidiKeyInput::isAdapterPort("Quillbox key:Quillbox key 129:0"));
    EXPECT_FALSE(MidiKeyInput::isAdapterPort(""));
}

TEST(MidiNoteKey, OverlappingNotesMakeOneMarkStampedWhenTheyArrive)
{
    TestClock clock;
    Recorder recorder;
    MidiNoteKey key(clock.clock());
    // A message carries no time of its own here; the key reads the clock as it handles one. So the
    // clock is set first.
    auto send = [&](std::vector<unsigned char> m, TimeMs t) {
        clock.ms = t;
        key.message(m.data(), m.size());
    };
    send({0x90, 60, 90}, 900);        // before a receiver: nowhere
    key.setReceiver(&recorder);      // and the count starts afresh
    // Held notes from here: 1 at 1000, 2 at 1050, 1 at 1100, 0 at 1150. Only the steps from 0 to 1
    // and back to 0 are edges. Had the note at 900 still counted, this one would be the second and
    // make no edge.
    send({0x90, 60, 90}, 1000);
    send({0x90, 62, 90}, 1050);       // a second note while the first is held
    send({0x80, 60, 0}, 1100);
    send({0xB0, 1, 2}, 1120);         // not a note
    send({0x90, 62, 0}, 1150);
    send({0x80, 62, 0}, 1160);        // a stray note off: the key stays up
    send({0x90, 10, 1}, 1200);
    key.setReceiver(nullptr);
    send({0x80, 10, 0}, 1250);        // after closing: nowhere
    // The last press has no release, because the receiver was taken away before the note off at
    // 1250.
    EXPECT_EQ(recorder.edges, (std::vector<KeyEdge>{{true, 1000}, {false, 1150}, {true, 1200}}));
}

TEST(MidiNoteKey, AsAPaddleTwoNotesAreTheLeversAndOtherNotesNothing)
{
    TestClock clock;
    Recorder recorder;
    MidiNoteKey key(clock.clock());
    // The first number is the dit lever's note, the second the dah's. Unlike the straight key
    // above, the notes are not merged: dah goes down at 1050 while dit is still held.
    key.setPaddleNotes(1, 2);   // C# and D of the lowest octave, as a Vail adapter sends them
    key.setReceiver(&recorder);
    auto send = [&](std::vector<unsigned char> m, TimeMs t) {
        clock.ms = t;
        key.message(m.data(), m.size());
    };
    send({0x90, 1, 100}, 1000);
    send({0x90, 60, 100}, 1010);   // another note: nothing
    send({0x90, 2, 100}, 1050);
    send({0x80, 1, 0}, 1100);
    send({0x80, 1, 0}, 1110);      // a second note off: nothing
    send({0x90, 2, 0}, 1200);      // note on with velocity 0 is a note off
    EXPECT_EQ(recorder.levers, (std::vector<LeverEdge>{{KeyChannel::Dit, true, 1000},
                                                      {KeyChannel::Dah, true, 1050},
                                                      {KeyChannel::Dit, false, 1100},
                                                      {KeyChannel::Dah, false, 1200}}));
    // Lever changes come through leverChanged alone; a keyChanged beside them would key the
    // transmitter's straight key as well.
    EXPECT_TRUE(recorder.edges.empty());
}

TEST(MidiKeyInputDevice, WithoutAPortTheInputCannotOpenAndSaysWhy)
{
    // Ports are listed only if there is a sequencer. A machine without one still runs the test,
    // since opening has to fail there too.
    if (haveSequencer() && !MidiKeyInput::inputPorts().empty())
        GTEST_SKIP() << "this machine has MIDI input ports";
    TestClock clock;
    Recorder recorder;
    MidiKeyInput input(clock.clock());
    std::string reason;
    EXPECT_FALSE(input.open(recorder, reason));
    EXPECT_FALSE(reason.empty());
}

TEST(MidiKeyInputDevice, AVirtualPortPlaysTheKeyAdapter)
{
    if (!haveSequencer())
        GTEST_SKIP() << "no ALSA sequencer (/dev/snd/seq) on this machine: the MIDI device path cannot run here";
    RtMidiOut adapter(RtMidi::LINUX_ALSA, "Test key adapter");
    // The port must exist before the input opens, as that is when the input needs something to
    // connect to.
    adapter.openVirtualPort("Test key");

    TestClock clock;
    Recorder recorder;
    MidiKeyInput input(clock.clock());
    std::string reason;
    ASSERT_TRUE(input.open(recorder, reason)) << reason;

    clock.ms = 2000;
    const std::vector<unsigned char> on{0x90, 70, 100};
    adapter.sendMessage(&on);
    // The message arrives on another thread, which reads the clock then. Without this wait the
    // clock could already be at 2080 when the note on is stamped.
    ASSERT_TRUE(recorder.waitFor(1));
    clock.ms = 2080;
    const std::vector<unsigned char> off{0x80, 70, 0};
    adapter.sendMessage(&off);
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(recorder.edges, (std::vector<KeyEdge>{{true, 2000}, {false, 2080}}));

    // Asked first while the port exists, so that the false below comes from the port's closing and
    // not from a check that always says no.
    EXPECT_TRUE(input.stillThere(reason));
    adapter.closePort();
    EXPECT_FALSE(input.stillThere(reason)) << "the port went away unnoticed";
    input.close();
}
