#pragma once
// The program's sound output: a running JACK server, else the default audio
// device through PortAudio, or, when no device opens, a silent stand-in.
//
// Opening tries the devices once. When it fails, the program
// keeps working without sound and says so in one line; whatever PortAudio and
// ALSA would print on standard error meanwhile is kept off it.
//
// A device or sound server that goes away while the program runs (a JACK
// server stopped, a USB headset pulled) never hangs it: the stream's silence
// is noticed, the sound goes to nowhere with one line saying so, and the
// device is tried again every few seconds, off the window's thread, until it
// is back. Closing at exit is bounded in time.

#include "platform/audio/ChipWrite.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

class SoundOutput : public SoundSink {
public:
    /// True while an audio device plays the sound.
    virtual bool playing() const = 0;
    /// The device played, or the one that was tried.
    virtual std::string deviceName() const = 0;
    /// Milliseconds from a write's time stamp to the moment it is heard (0 without a device).
    virtual double latencyMs() const = 0;
    /// Buffers the device ran dry, writes that came too late for their frame.
    virtual uint64_t underruns() const = 0;
    virtual uint64_t lateWrites() const = 0;

    /// The figures of the sound path, one line each (for --sound-report).
    virtual std::string report() const = 0;

    /// Closes the device, waiting at most `timeoutMs`. False when the device
    /// did not close in time: the caller should then end the process without
    /// running the sound library's exit code.
    virtual bool shutDown(int timeoutMs) = 0;
};

/// A sink that drops every write: the program runs silently.
class NullSoundOutput final : public SoundOutput {
public:
    explicit NullSoundOutput(std::string triedDevice = {}) : tried_(std::move(triedDevice)) {}
    void submit(const ChipWrite&) override {}
    bool playing() const override { return false; }
    std::string deviceName() const override { return tried_; }
    double latencyMs() const override { return 0.0; }
    uint64_t underruns() const override { return 0; }
    uint64_t lateWrites() const override { return 0; }
    std::string report() const override { return "sound device: none (tried " + tried_ + ")\n"; }
    bool shutDown(int) override { return true; }

private:
    std::string tried_;
};

/// Opens the default audio device. When none opens, returns a NullSoundOutput
/// and writes one line to `notices` naming the device that was tried.
std::unique_ptr<SoundOutput> OpenSoundOutput(std::ostream& notices);
