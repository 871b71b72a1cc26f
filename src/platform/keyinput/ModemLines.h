#pragma once
// The modem lines of a serial port: the classic amateur key interface wires
// the key between a supply line the program raises (DTR, RTS) and an input
// line it watches (CTS, DSR or DCD).
//
// The watching thread waits for a line to change (the driver wakes it on an
// edge; nothing is polled) and then reads the lines. A test drives the same
// interface with a fake, since a pseudo-terminal has no modem lines.

#include <string>

class ModemLines {
public:
    /// The input lines a key can be on (the TIOCM_* bits of the line).
    enum Line : int { Cts = 0x020, Dcd = 0x040, Ri = 0x080, Dsr = 0x100 };

    enum class Wait { Changed, Interrupted, Failed };

    virtual ~ModemLines() = default;

    /// Opens the port and raises DTR and RTS. False with a reason when the
    /// port is missing or has no modem lines.
    virtual bool open(const std::string& path, std::string& reason) = 0;
    virtual void close() = 0;
    /// Watching thread: blocks until one of the lines in `mask` changes,
    /// interrupt() is called, or the port fails (unplugged: a reason).
    virtual Wait waitForChange(int mask, std::string& reason) = 0;
    /// Watching thread: the present state of the lines (a set of Line bits);
    /// -1 with a reason when the port failed.
    virtual int lines(std::string& reason) = 0;
    /// Any thread: makes a waiting waitForChange return Interrupted soon.
    virtual void interrupt() = 0;
};
