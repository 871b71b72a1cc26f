#pragma once
// One time-stamped write to a register of the emulated sound chips.
//
// The emulated bus decodes port addresses on the GUI thread; what crosses to
// the renderer is already "which chip register, which value, at what time".

#include "platform/Clock.h"

#include <cstdint>

/// The sound registers behind the emulated ports.
enum class ChipPort : uint8_t {
    PitControl,     ///< 8253/8254 control word (port 0x43)
    PitCounter2,    ///< channel 2 count, low then high byte (port 0x42)
    SpeakerGate,    ///< port 0x61: bit 0 gate of channel 2, bit 1 speaker data
    OplAddress,     ///< FM register select, first register set
    OplData,        ///< FM register data, first register set
    OplAddress2,    ///< FM register select, second register set
    OplData2,       ///< FM register data, second register set
    /// Not a port but a setting of the renderer: which emulator plays the FM
    /// chip (the value is an FmCore). It travels with the writes, so that it
    /// takes effect at its place in the stream, live and offline alike.
    RenderFmCore,
    /// The next byte of a band setup (BandSetup.h), in its order; the bytes
    /// gathered so far are dropped by every RenderBand write.
    RenderBandSetup,
    /// The band stage after the chips: 1 on with the setup just sent, 0 off.
    RenderBand,
    /// A setting of the renderer too: the length in milliseconds of the
    /// ramp that softens each edge of the speaker sound's gate (0: hard
    /// edges, as the speaker switches).
    RenderSoftEdges,
};


struct ChipWrite {
    TimeMs stampMs = 0;   ///< nominal time of the tick (or event) that wrote it
    ChipPort port = ChipPort::PitControl;
    uint8_t value = 0;
    /// Send mode's sidetone: the real-time sink plays the write at the
    /// earliest frame it can instead of a look-ahead after its time stamp.
    /// Offline sinks ignore it and place the write by its time stamp.
    bool immediate = false;
};

/// Where the emulated bus sends the writes that change the sound.
class SoundSink {
public:
    virtual ~SoundSink() = default;

    /// GUI thread: takes one write, in the order the program made them.
    virtual void submit(const ChipWrite& write) = 0;
};
