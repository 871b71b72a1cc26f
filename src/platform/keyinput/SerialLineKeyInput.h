#pragma once
// The key on a modem line of a serial port (CTS, DSR or DCD), or a paddle on
// two of them (CTS, DSR, DCD, RI: one line a lever).
//
// A thread of its own waits for the line to change and reports each edge
// with the time it woke up; a port that fails (a USB adapter pulled out) is
// reported lost.

#include "platform/keyinput/KeyInputDevice.h"
#include "platform/keyinput/ModemLines.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class SerialLineKeyInput final : public KeyInputDevice {
public:
    /// `line` is one of ModemLines::Cts, Dsr, Dcd; `lines` the port (the real
    /// TtyModemLines, or a test's fake).
    SerialLineKeyInput(std::string path, ModemLines::Line line, KeyInputClock clock,
                       std::unique_ptr<ModemLines> lines);
    /// A paddle: `ditLine` is the dit lever, `dahLine` the dah lever.
    SerialLineKeyInput(std::string path, ModemLines::Line ditLine, ModemLines::Line dahLine, KeyInputClock clock,
                       std::unique_ptr<ModemLines> lines);
    ~SerialLineKeyInput() override;

    bool open(KeyInputReceiver& receiver, std::string& reason) override;
    void close() override;
    std::string description() const override;

private:
    void watch(KeyInputReceiver& receiver, int bits);
    /// Reports what changed between two readings of the lines.
    void report(KeyInputReceiver& receiver, int before, int now, TimeMs atMs) const;

    std::string path_;
    ModemLines::Line line_;
    int dahLine_ = 0;   // 0: a straight key on line_
    KeyInputClock clock_;
    std::unique_ptr<ModemLines> lines_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool stop_ = false;
    bool running_ = false;
};
