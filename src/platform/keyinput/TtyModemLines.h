#pragma once
// The modem lines of a real serial port (a /dev/tty* device), through the
// terminal driver: TIOCMIWAIT to wait for an edge, TIOCMGET to read.
//
// TIOCMIWAIT only sees edges after it was called: one that falls between
// reading the lines and the next wait (a contact bouncing on release) would
// leave the key down. The driver's transition counters (TIOCGICOUNT) close
// that gap: a wait whose counters moved since the last read returns at once.

#include "platform/keyinput/ModemLines.h"

#include <atomic>
#include <pthread.h>

class TtyModemLines final : public ModemLines {
public:
    TtyModemLines();
    ~TtyModemLines() override;

    bool open(const std::string& path, std::string& reason) override;
    void close() override;
    Wait waitForChange(int mask, std::string& reason) override;
    int lines(std::string& reason) override;
    void interrupt() override;

private:
    /// Transitions of CTS, DSR and DCD counted by the driver when the lines
    /// were last read; `countsKnown_` is false where the driver keeps none.
    struct Counts {
        int cts = 0, dsr = 0, dcd = 0;
    };
    bool readCounts(Counts& counts) const;

    int fd_ = -1;
    Counts seen_;
    bool countsKnown_ = false;
    std::atomic<bool> interrupted_{false};
    std::atomic<bool> waiting_{false};
    std::atomic<pthread_t> waiter_{};
};
