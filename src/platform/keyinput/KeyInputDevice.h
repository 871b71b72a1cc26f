#pragma once
// A key input with a device of its own: a MIDI adapter, a serial-port modem
// line, a gamepad. Each runs its own thread (or the library's) and reports
// what it sees; a KeyInputConnection opens it, watches it and opens it again
// when it comes back after being unplugged.

#include "platform/Clock.h"

#include <cstdint>
#include <functional>
#include <string>

/// What an input's edge is for: the straight key, or one lever of a paddle.
enum class KeyChannel : uint8_t { Key, Dit, Dah };

/// What a device reports. The calls come from the device's own thread.
class KeyInputReceiver {
public:
    virtual ~KeyInputReceiver() = default;
    /// The key went down or up at `atMs` (the program's clock, read when the
    /// device saw the edge).
    virtual void keyChanged(bool down, TimeMs atMs) = 0;
    /// As a paddle: the dit or dah lever went down or up at `atMs`. Only a
    /// device set up as a paddle reports levers; others need not listen.
    virtual void leverChanged(KeyChannel lever, bool down, TimeMs atMs)
    {
        (void)lever;
        (void)down;
        (void)atMs;
    }
    /// The device stopped working (unplugged, port closed under us). Nothing
    /// more is reported until it is opened again.
    virtual void deviceLost(const std::string& reason) = 0;
};

/// Milliseconds on the program's clock; safe to call from any thread.
using KeyInputClock = std::function<TimeMs()>;

class KeyInputDevice {
public:
    virtual ~KeyInputDevice() = default;

    /// Opens the device and starts reporting to `receiver`. Never called on
    /// the GUI thread: it may take a moment. On failure returns false with a
    /// short reason for the user.
    virtual bool open(KeyInputReceiver& receiver, std::string& reason) = 0;

    /// Stops reporting and releases the device; when it returns no report
    /// can come any more. Harmless when not open.
    virtual void close() = 0;

    /// Called every few seconds while open, off the GUI thread, for devices
    /// that cannot tell by themselves that they are gone. Returns false (with
    /// a reason) when the device has disappeared.
    virtual bool stillThere(std::string& reason)
    {
        (void)reason;
        return true;
    }

    /// Shown to the user: what this device is ("MIDI", "/dev/ttyUSB0 CTS").
    virtual std::string description() const = 0;
};
