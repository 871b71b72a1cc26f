#pragma once
// What a path names, for the files we read whole: a regular file is read by
// its size, a pipe has to be read to its end, and a device such as /dev/zero
// may have none.

#include <string>

enum class FileKind {
    Missing,     ///< nothing there (or not reachable)
    Regular,
    Pipe,        ///< a FIFO, or a pipe handed over as /dev/fd/N
    Device,      ///< a character or block device (/dev/null, /dev/zero, a terminal)
    Directory,
    Other,       ///< a socket
};

/// The kind of what `path` names, through symbolic links.
FileKind fileKindOf(const std::string& path);
