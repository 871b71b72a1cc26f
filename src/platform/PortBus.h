#pragma once
// The PC's I/O port space as the tone output and the key sampling see it.
//
// The engine writes the speaker, the FM synthesiser and the Sound Blaster DSP
// and reads the game port through this interface, exactly as it would on the
// hardware. Behind it sit the emulated PC devices (or, in tests, a recorder).
// An implementation time-stamps every access with the clock's current
// (nominal) time so that sound is placed to the sample.

#include <cstdint>

class PortBus {
public:
    virtual ~PortBus() = default;

    /// Writes one byte to an I/O port. A port no device decodes swallows it.
    virtual void out(uint16_t port, uint8_t value) = 0;

    /// Reads one byte from an I/O port. A port no device decodes reads 0xFF.
    virtual uint8_t in(uint16_t port) = 0;
};
