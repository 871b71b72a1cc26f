/*
 * Loads a file into memory under a size limit, testing the reported size first and the number of
 * bytes received afterwards.
 */
#include "platform/BoundedRead.h"

#include <QFile>

BoundedRead readAtMost(const QString& path, qint64 maxBytes)
{
    BoundedRead r;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        r.outcome = BoundedRead::Outcome::CannotOpen;
        r.reason = file.errorString();
        return r;
    }
    if (file.size() > maxBytes) {
        r.outcome = BoundedRead::Outcome::TooLarge;
        return r;
    }
    // A pipe or a device tells no size: read one byte beyond the limit.
    r.bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        r.outcome = BoundedRead::Outcome::ReadFailed;
        r.reason = file.errorString();
        // Bytes that arrived before the error are dropped, so a failed result never carries part
        // of a file.
        r.bytes.clear();
    } else if (r.bytes.size() > maxBytes) {
        r.outcome = BoundedRead::Outcome::TooLarge;
        r.bytes.clear();
    }
    return r;
}
