/*
 * Watches one or two modem lines on a thread of its own and passes their edges to the receiver.
 * open() reports what is already held and starts watch(), which hands each new reading together
 * with the previous one to report(). stop_ and running_ are shared under the mutex: close() sets
 * the first and waits for watch() to clear the second before it joins the thread and closes the
 * port.
 */
#include "platform/keyinput/SerialLineKeyInput.h"

#include <chrono>

SerialLineKeyInput::SerialLineKeyInput(std::string path, ModemLines::Line line, KeyInputClock clock,
                                       std::unique_ptr<ModemLines> lines)
    : path_(std::move(path)), line_(line), clock_(std::move(clock)), lines_(std::move(lines))
{
}

SerialLineKeyInput::SerialLineKeyInput(std::string path, ModemLines::Line ditLine, ModemLines::Line dahLine,
                                       KeyInputClock clock, std::unique_ptr<ModemLines> lines)
    : SerialLineKeyInput(std::move(path), ditLine, std::move(clock), std::move(lines))
{
    dahLine_ = dahLine;
}

SerialLineKeyInput::~SerialLineKeyInput() { close(); }

void SerialLineKeyInput::report(KeyInputReceiver& receiver, int before, int now, TimeMs atMs) const
{
    if (!dahLine_) {
        if ((before & line_) != (now & line_))
            receiver.keyChanged((now & line_) != 0, atMs);
        return;
    }
    // With dit on CTS (0x020) and dah on DSR (0x100), going from 0x020 to 0x120 reports only dah
    // down. When both moved between two readings, dit comes first and both carry the same time.
    if ((before & line_) != (now & line_))
        receiver.leverChanged(KeyChannel::Dit, (now & line_) != 0, atMs);
    if ((before & dahLine_) != (now & dahLine_))
        receiver.leverChanged(KeyChannel::Dah, (now & dahLine_) != 0, atMs);
}

std::string SerialLineKeyInput::description() const
{
    auto name = [](int line) {
        return line == ModemLines::Dsr ? "DSR" : line == ModemLines::Dcd ? "DCD" : line == ModemLines::Ri ? "RI" : "CTS";
    };
    if (dahLine_)
        return path_ + " " + name(line_) + "/" + name(dahLine_);
    return path_ + " " + name(line_);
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
    // A key (or lever) already held when the port opens is reported at once.
    const int watched = line_ | dahLine_;
    report(receiver, 0, bits & watched, clock_());
    {
        std::lock_guard lock(mutex_);
        stop_ = false;
        running_ = true;
    }
    // The thread goes on from the state just reported, so that state is not reported twice. It
    // holds `receiver` by reference, which must therefore live until close() has joined.
    thread_ = std::thread([this, &receiver, bits = bits & watched] { watch(receiver, bits); });
    return true;
}

void SerialLineKeyInput::watch(KeyInputReceiver& receiver, int bits)
{
    const int watched = line_ | dahLine_;
    std::string reason;
    bool lost = false;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stop_)
                break;
        }
        const ModemLines::Wait wait = lines_->waitForChange(watched, reason);
        // Only stop_ ends the loop this way; a stray interrupt just leads back to the wait.
        if (wait == ModemLines::Wait::Interrupted)
            continue;
        // The edge happened just now: the driver woke us for it.
        const TimeMs atMs = clock_();
        const int now = wait == ModemLines::Wait::Failed ? -1 : lines_->lines(reason);
        if (now < 0) {
            lost = true;
            break;
        }
        // A wake-up whose reading equals the last one reports nothing.
        report(receiver, bits, now & watched, atMs);
        bits = now & watched;
    }
    {
        std::lock_guard lock(mutex_);
        running_ = false;
    }
    ended_.notify_all();
    // Called on the watching thread, after running_ is cleared and without the mutex. The receiver
    // must not call close() from inside it, since the thread would then join itself.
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
        // The wait lets go of the mutex, which watch() needs to see stop_ and to clear running_.
        ended_.wait_for(lock, std::chrono::milliseconds(10));
    }
    lock.unlock();
    thread_.join();
    lines_->close();
}
