#pragma once
// The key from a USB key adapter in MIDI mode: note on is key down, note off
// (or note on with velocity 0) key up, whatever the note number, on any MIDI
// input port (RtMidi over the ALSA sequencer).
//
// Every input port present when the input opens is listened to; RtMidi
// calls back on its own thread and each edge is stamped then. The sequencer
// does not tell a listener that a port went away, so the connection's
// periodic check looks whether the ports are still listed.

#include "platform/keyinput/KeyInputDevice.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class RtMidiIn;

/// The key as the notes of MIDI messages make it: down while any note is on
/// (an adapter may send one note for the key, or overlapping ones).
class MidiNoteKey {
public:
    explicit MidiNoteKey(KeyInputClock clock) : clock_(std::move(clock)) {}

    /// Where edges go (nullptr: nowhere); resets the count of notes held.
    void setReceiver(KeyInputReceiver* receiver);
    /// As a paddle: note `ditNote` is the dit lever, `dahNote` the dah lever,
    /// other notes are ignored. Before open.
    void setPaddleNotes(int ditNote, int dahNote)
    {
        ditNote_ = ditNote;
        dahNote_ = dahNote;
    }
    /// Called with the number of every note that goes on (to learn which
    /// note a lever sends), on RtMidi's thread. Before open.
    void setNoteListener(std::function<void(int note)> listener) { listener_ = std::move(listener); }

    /// RtMidi's thread: one message from a port; an edge is stamped now.
    void message(const unsigned char* data, size_t size);

private:
    KeyInputClock clock_;
    std::mutex mutex_;
    KeyInputReceiver* receiver_ = nullptr;
    int notesOn_ = 0;
    std::function<void(int)> listener_;
    int ditNote_ = -1;   // -1: a straight key on every note
    int dahNote_ = -1;
    bool leverOn_[2] = {false, false};
};

class MidiKeyInput final : public KeyInputDevice {
public:
    explicit MidiKeyInput(KeyInputClock clock);
    ~MidiKeyInput() override;

    bool open(KeyInputReceiver& receiver, std::string& reason) override;
    void close() override;
    bool stillThere(std::string& reason) override;
    std::string description() const override;

    /// As a paddle: the note of the dit and of the dah lever (a Vail adapter
    /// in pass-through sends C# and D of the lowest octave: 1 and 2).
    void setPaddleNotes(int ditNote, int dahNote) { key_.setPaddleNotes(ditNote, dahNote); }
    /// Every note that goes on, by its number, on RtMidi's thread. Before open.
    void setNoteListener(std::function<void(int note)> listener) { key_.setNoteListener(std::move(listener)); }

    /// What one MIDI message says about the key: true for a note on, false
    /// for a note off (or a note on with velocity 0), nothing for anything else.
    static std::optional<bool> noteState(const unsigned char* data, size_t size);

    /// Whether a port of this name can be a key adapter: not the ALSA
    /// sequencer's "Midi Through" port (always there, and it only echoes
    /// what programs send to it), not this program's own client.
    static bool isAdapterPort(const std::string& name);

    /// The names of the MIDI input ports of key adapters present now (empty
    /// when the sequencer is not available; `reason` then says why).
    static std::vector<std::string> inputPorts(std::string* reason = nullptr);

private:
    MidiNoteKey key_;
    std::vector<std::unique_ptr<RtMidiIn>> ports_;
    std::vector<std::string> names_;
};
