#pragma once
// Replacing a file all at once: the settings file and the statistics file.

#include <QByteArray>
#include <QString>

/// Writes `bytes` as the file at `path`: under a temporary name next to it
/// first, every write checked and the data on disk, then renamed over the old
/// file. A symbolic link is written through to the file it names; the new
/// file keeps the old one's permissions. Returns false, with the reason in
/// `error`, when something failed; the old file is then as it was.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error);
