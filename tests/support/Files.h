#pragma once
// Whole-file reads and writes for tests that prepare or inspect files.

#include <QByteArray>
#include <QFile>
#include <QString>

/// The file's bytes; empty when it cannot be read.
inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Writes `bytes` as the whole file; false when that fails.
inline bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

/// Guards a test that makes the program open the FIFO at `path`: should the
/// program still wait in that open after five seconds (the fault), the other
/// end is opened, so that the fault shows as a failed expectation instead of
/// a test that never ends. A program that reads then meets the end of the
/// data at once; one that writes is read from until the test ends.
class FifoWatchdog {
public:
    enum class Program { Reads, Writes };
    FifoWatchdog(const QString& path, Program program) : path_(QFile::encodeName(path))
    {
        thread_ = std::thread([this, program] {
            std::unique_lock lock(mutex_);
            if (wake_.wait_for(lock, std::chrono::seconds(5), [this] { return done_; }))
                return;
            stuck_ = true;
            // Read and write at once: this open never waits, and it answers
            // a program waiting at either end.
            const int fd = ::open(path_.constData(), O_RDWR | O_NONBLOCK);
            while (!done_ && program == Program::Writes) {
                lock.unlock();
                pollfd p{fd, POLLIN, 0};
                char buf[65536];
                if (fd >= 0 && ::poll(&p, 1, 50) > 0)
                    (void)!::read(fd, buf, sizeof buf);
                lock.lock();
            }
            if (fd >= 0)
                ::close(fd);
        });
    }
    ~FifoWatchdog() { stuck(); }
    /// Ends the watch; true when the program had to be let go.
    bool stuck()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
        return stuck_;
    }

private:
    QByteArray path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    bool stuck_ = false;
    std::thread thread_;
};
