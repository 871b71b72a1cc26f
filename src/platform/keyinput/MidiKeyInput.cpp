/*
 * Listens to the MIDI input ports that may be key adapters and turns their notes into key or lever
 * edges. open() lists the ports by name and opens one RtMidiIn for each, all with the same
 * MidiNoteKey as callback data, so notes from several ports meet in one state behind one mutex.
 * close() drops the ports before it clears the receiver, and open() begins with it, so reopening
 * starts with empty lists and no note held.
 */
#include "platform/keyinput/MidiKeyInput.h"

#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <unistd.h>

namespace {

constexpr const char* kClientName = "Quillbox key";

void onMessage(double, std::vector<unsigned char>* message, void* self)
{
    // The time RtMidi passes is ignored, since MidiNoteKey stamps the edge by its own clock.
    // `self` is the key_ given to setCallback, so key_ has to outlive the ports.
    if (message)
        static_cast<MidiNoteKey*>(self)->message(message->data(), message->size());
}

// Errors after construction (a port that cannot be opened) come here instead
// of being thrown from RtMidi's own thread or printed.
void onError(RtMidiError::Type, const std::string& text, void* lastError)
{
    *static_cast<std::string*>(lastError) = text;
}

} // namespace

MidiKeyInput::MidiKeyInput(KeyInputClock clock) : key_(std::move(clock)) {}

MidiKeyInput::~MidiKeyInput() { close(); }

std::string MidiKeyInput::description() const
{
    if (names_.empty())
        return "MIDI";
    // Three open ports A, B and C give "MIDI A (+2)".
    return "MIDI " + names_.front() + (names_.size() > 1 ? " (+" + std::to_string(names_.size() - 1) + ")" : "");
}

std::optional<bool> MidiKeyInput::noteState(const unsigned char* data, size_t size)
{
    if (size < 3)
        return std::nullopt;
    // The low four bits are the MIDI channel and are masked off: 0x93 becomes 0x90, a note on
    // whatever its channel.
    switch (data[0] & 0xF0) {
    case 0x90: return data[2] != 0;
    case 0x80: return false;
    default: return std::nullopt;
    }
}

void MidiNoteKey::setReceiver(KeyInputReceiver* receiver)
{
    // Messages are handled under the same mutex, so once this returns no call to the earlier
    // receiver is still under way.
    std::lock_guard lock(mutex_);
    receiver_ = receiver;
    notesOn_ = 0;
    leverOn_[0] = leverOn_[1] = false;
}

void MidiNoteKey::message(const unsigned char* data, size_t size)
{
    const std::optional<bool> on = MidiKeyInput::noteState(data, size);
    if (!on)
        return;
    // Stamped before the lock is taken, so waiting for another port's message does not make the
    // edge late.
    const TimeMs atMs = clock_();
    std::lock_guard lock(mutex_);
    // The listener and the receiver both run with the mutex held; neither may call setReceiver()
    // or close() from here, as both would wait for that mutex.
    if (*on && listener_)
        listener_(data[1]);
    if (ditNote_ >= 0) {
        const int note = data[1];
        const int lever = note == ditNote_ ? 0 : note == dahNote_ ? 1 : -1;
        // A lever note repeated in the same state is no edge and goes no further.
        if (lever < 0 || leverOn_[lever] == *on)
            return;
        leverOn_[lever] = *on;
        if (receiver_)
            receiver_->leverChanged(lever == 0 ? KeyChannel::Dit : KeyChannel::Dah, *on, atMs);
        return;
    }
    const bool wasDown = notesOn_ > 0;
    // Two overlapping notes count 1, 2, 1, 0, and only the first and last step reach the receiver.
    // A note off without its note on stays at 0 instead of swallowing the next press.
    notesOn_ = std::max(0, notesOn_ + (*on ? 1 : -1));
    const bool down = notesOn_ > 0;
    if (down != wasDown && receiver_)
        receiver_->keyChanged(down, atMs);
}

bool MidiKeyInput::isAdapterPort(const std::string& name)
{
    return !name.empty() && name.rfind("Midi Through", 0) != 0 && name.find(kClientName) == std::string::npos;
}

std::vector<std::string> MidiKeyInput::inputPorts(std::string* reason)
{
    std::vector<std::string> names;
    // Without the sequencer device ALSA and RtMidi would each print their
    // complaint on every attempt: look first, and say it once, here.
    if (access("/dev/snd/seq", R_OK | W_OK) != 0) {
        if (reason)
            *reason = "no MIDI (ALSA sequencer not available)";
        return names;
    }
    try {
        RtMidiIn probe(RtMidi::LINUX_ALSA, kClientName);
        std::string lastError;
        probe.setErrorCallback(&onError, &lastError);
        const unsigned count = probe.getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            std::string name = probe.getPortName(i);
            if (isAdapterPort(name))
                names.push_back(std::move(name));
        }
    } catch (const RtMidiError& e) {
        // Names collected before the failure are still returned along with the reason.
        if (reason)
            *reason = "MIDI: " + e.getMessage();
    }
    return names;
}

bool MidiKeyInput::open(KeyInputReceiver& receiver, std::string& reason)
{
    close();
    key_.setReceiver(&receiver);
    std::string why;
    const std::vector<std::string> present = inputPorts(&why);
    try {
        for (const std::string& name : present) {
            auto in = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, kClientName);
            std::string lastError;
            in->setErrorCallback(&onError, &lastError);
            // Find the port by name: the numbering may have moved since the list.
            for (unsigned i = 0; i < in->getPortCount(); ++i) {
                if (in->getPortName(i) != name)
                    continue;
                in->setCallback(&onMessage, &key_);
                in->ignoreTypes(true, true, true);
                in->openPort(i, kClientName);
                break;
            }
            // A port that could not be opened does not throw here, so this check decides. ports_
            // and names_ grow together.
            if (in->isPortOpen()) {
                ports_.push_back(std::move(in));
                names_.push_back(name);
            }
        }
    } catch (const RtMidiError& e) {
        why = "MIDI: " + e.getMessage();
    }
    if (!ports_.empty())
        return true;
    close();
    reason = why.empty() ? "no MIDI input port found" : why;
    return false;
}

bool MidiKeyInput::stillThere(std::string& reason)
{
    const std::vector<std::string> present = inputPorts();
    // One missing port is enough to end the connection, even while others still work.
    for (const std::string& name : names_) {
        if (std::find(present.begin(), present.end(), name) == present.end()) {
            reason = name + " unplugged";
            return false;
        }
    }
    return true;
}

void MidiKeyInput::close()
{
    // Closing a port ends RtMidi's thread for it: no call back after this.
    ports_.clear();
    names_.clear();
    key_.setReceiver(nullptr);
}
