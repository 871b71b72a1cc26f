#pragma once
// One OPL3 emulator behind the FM voice, run at the chip's own 49716 Hz.
//
// Two emulators of AdPlug are offered. Woody's (derived from DOSBox) is the
// default: it computes only the operators that sound, which makes one
// keyed voice about thirty times cheaper, and gives the same pitch, level,
// envelope times and timbres within a fraction of a decibel. Nuked's is
// cycle-exact: it computes all 36 operators on every sample and is kept as
// the exact chip for whoever wants it.
//
// Rendering thread only (construction on any one thread).

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

enum class FmCore : uint8_t {
    Woody = 0,   ///< fast; the default
    Nuked = 1,   ///< cycle-exact
};

/// The core's name as settings files and command lines give it ("woody", "nuked").
std::string_view fmCoreName(FmCore core);
/// The core of a name (case-insensitive); nothing for any other text.
std::optional<FmCore> fmCoreFromName(std::string_view name);

class FmChip {
public:
    virtual ~FmChip() = default;
    /// Back to the state after power-on: every register 0, nothing sounds.
    virtual void reset() = 0;
    /// One register write; `reg` 0x000..0x0FF first set, 0x100..0x1FF second.
    virtual void write(uint16_t reg, uint8_t value) = 0;
    /// The next `samples` chip samples, mono (both sides carry the voice).
    virtual void generate(int16_t* out, int samples) = 0;
};

/// A chip of that core, reset. No allocation afterwards.
std::unique_ptr<FmChip> makeFmChip(FmCore core);
