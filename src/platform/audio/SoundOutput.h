#pragma once
// The program's sound output: the audio device through PortAudio, or, when no
// device opens, a silent stand-in.
//
// Opening tries the default output device once. When it fails, the program
// keeps working without sound and says so in one line; whatever PortAudio and
// ALSA would print on standard error meanwhile is kept off it.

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

private:
    std::string tried_;
};

/// Opens the default audio device. When none opens, returns a NullSoundOutput
/// and writes one line to `notices` naming the device that was tried.
std::unique_ptr<SoundOutput> OpenSoundOutput(std::ostream& notices);
