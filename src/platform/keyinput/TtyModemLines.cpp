/*
 * Reads the input lines of a serial port through the terminal driver and blocks until one changes.
 * open() raises the supply lines and takes the first transition counts; after that waitForChange()
 * and lines() alternate on one thread, with seen_ carrying the counts from a reading to the next
 * wait. interrupt() may come from another thread and shares only the atomics with the waiting one.
 */
#include "platform/keyinput/TtyModemLines.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <mutex>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// TIOCMIWAIT can only be left early by a signal: this one does nothing but
// end the wait (installed without SA_RESTART, so the ioctl returns EINTR).
int wakeSignal()
{
    static const int signal = SIGRTMIN + 5;
    static std::once_flag installed;
    // The handler holds for the whole process and must be in place before the first pthread_kill:
    // the default action of a real-time signal ends the program.
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(signal, &action, nullptr);
    });
    return signal;
}

// Reads errno, so it has to be called before anything else can change it.
std::string errorText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

} // namespace

TtyModemLines::TtyModemLines() { wakeSignal(); }

TtyModemLines::~TtyModemLines() { close(); }

bool TtyModemLines::open(const std::string& path, std::string& reason)
{
    close();
    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the port from
    // becoming the controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = errorText(path.c_str());
        return false;
    }
    int bits = 0;
    if (!isatty(fd) || ioctl(fd, TIOCMGET, &bits) != 0) {
        reason = path + ": no modem lines on this port";
        ::close(fd);
        return false;
    }
    // DTR and RTS supply the key's contact.
    int supply = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &supply);
    fd_ = fd;
    interrupted_ = false;
    // readCounts() uses fd_, so this comes after fd_ is set.
    countsKnown_ = readCounts(seen_);
    return true;
}

void TtyModemLines::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

ModemLines::Wait TtyModemLines::waitForChange(int mask, std::string& reason)
{
    // waiter_ and waiting_ are set before the flag is looked at, while interrupt() sets the flag
    // before it looks at waiting_. Whichever thread comes second sees what the other did.
    waiter_ = pthread_self();
    waiting_ = true;
    if (interrupted_.exchange(false)) {
        waiting_ = false;
        return Wait::Interrupted;
    }
    Counts now;
    if (countsKnown_ && readCounts(now)) {
        const bool moved = ((mask & Cts) && now.cts != seen_.cts) || ((mask & Dsr) && now.dsr != seen_.dsr)
            || ((mask & Dcd) && now.dcd != seen_.dcd);
        if (moved) {
            waiting_ = false;
            return Wait::Changed;
        }
    }
    const int result = ioctl(fd_, TIOCMIWAIT, mask);
    // Kept at once, because later calls may change errno before the text is made.
    const int error = errno;
    waiting_ = false;
    if (result == 0)
        return Wait::Changed;
    if (error == EINTR) {
        // The signal already delivered this interrupt; a flag left set would end the next wait as
        // well.
        interrupted_ = false;
        return Wait::Interrupted;
    }
    errno = error;
    reason = errorText("serial port");
    return Wait::Failed;
}

bool TtyModemLines::readCounts(Counts& counts) const
{
    serial_icounter_struct icount{};
    if (ioctl(fd_, TIOCGICOUNT, &icount) != 0)
        return false;
    counts.cts = icount.cts;
    counts.dsr = icount.dsr;
    counts.dcd = icount.dcd;
    return true;
}

int TtyModemLines::lines(std::string& reason)
{
    // The counters first: an edge after them makes the next wait return.
    if (countsKnown_)
        countsKnown_ = readCounts(seen_);
    int bits = 0;
    if (ioctl(fd_, TIOCMGET, &bits) != 0) {
        reason = errorText("serial port");
        return -1;
    }
    return bits & (Cts | Dsr | Dcd);
}

void TtyModemLines::interrupt()
{
    // The flag covers a wait that has not begun yet; the signal one that has.
    interrupted_ = true;
    if (waiting_)
        pthread_kill(waiter_.load(), wakeSignal());
}
