#include "platform/keyinput/SerialLineKeyInput.h"

#include <chrono>

SerialLineKeyInput::SerialLineKeyInput(std::string path, ModemLines::Line line, KeyInputClock clock,
                                       std::unique_ptr<ModemLines> lines)
    : path_(std::move(path)), line_(line), clock_(std::move(clock)), lines_(std::move(lines))
{
}

SerialLineKeyInput::~SerialLineKeyInput() { close(); }

std::string SerialLineKeyInput::description() const
{
    const char* name = line_ == ModemLines::Dsr ? "DSR" : line_ == ModemLines::Dcd ? "DCD" : "CTS";
    return path_ + " " + name;
}

bool SerialLineKeyInput::open(KeyInputReceiver& receiver, std::string& reason)
{
    close();
    if (path_.empty()) {
        reason = "no serial port chosen";
        return false;
    }
    if (!lines_->open(path_, reason))
        return false;
    const int bits = lines_->lines(reason);
    if (bits < 0) {
        lines_->close();
        return false;
    }
    const bool down = (bits & line_) != 0;
    // A key already held when the port opens is reported at once.
    if (down)
        receiver.keyChanged(true, clock_());
    {
        std::lock_guard lock(mutex_);
        stop_ = false;
        running_ = true;
    }
    thread_ = std::thread([this, &receiver, down] { watch(receiver, down); });
    return true;
}

void SerialLineKeyInput::watch(KeyInputReceiver& receiver, bool down)
{
    std::string reason;
    bool lost = false;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stop_)
                break;
        }
        const ModemLines::Wait wait = lines_->waitForChange(line_, reason);
        if (wait == ModemLines::Wait::Interrupted)
            continue;
        // The edge happened just now: the driver woke us for it.
        const TimeMs atMs = clock_();
        const int bits = wait == ModemLines::Wait::Failed ? -1 : lines_->lines(reason);
        if (bits < 0) {
            lost = true;
            break;
        }
        const bool nowDown = (bits & line_) != 0;
        if (nowDown != down) {
            down = nowDown;
            receiver.keyChanged(down, atMs);
        }
    }
    {
        std::lock_guard lock(mutex_);
        running_ = false;
    }
    ended_.notify_all();
    if (lost)
        receiver.deviceLost(reason);
}

void SerialLineKeyInput::close()
{
    if (!thread_.joinable())
        return;
    std::unique_lock lock(mutex_);
    stop_ = true;
    // An interrupt can slip in just before the wait begins; repeat it until
    // the thread has ended.
    while (running_) {
        lines_->interrupt();
        ended_.wait_for(lock, std::chrono::milliseconds(10));
    }
    lock.unlock();
    thread_.join();
    lines_->close();
}
