#pragma once
// The modem lines of a real serial port (a /dev/tty* device), through the
// terminal driver: TIOCMIWAIT to wait for an edge, TIOCMGET to read.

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
    int fd_ = -1;
    std::atomic<bool> interrupted_{false};
    std::atomic<bool> waiting_{false};
    std::atomic<pthread_t> waiter_{};
};
