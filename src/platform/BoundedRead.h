#pragma once
// Whole files read with a bound: a regular file is refused by its size, a
// pipe or a device (which tell no size) by reading one byte beyond the
// limit, so that /dev/zero or an endless pipe never fills the memory.

#include <QByteArray>
#include <QString>

struct BoundedRead {
    enum class Outcome {
        Read,
        CannotOpen,   ///< reason: the system's words
        TooLarge,     ///< more than the limit
        ReadFailed,   ///< reason: the system's words
    };
    Outcome outcome = Outcome::Read;
    QByteArray bytes;
    QString reason;

    bool ok() const { return outcome == Outcome::Read; }
};

/// Reads the file at `path` if it holds at most `maxBytes`.
BoundedRead readAtMost(const QString& path, qint64 maxBytes);
