#pragma once
// Opening a path that may not be a regular file (a FIFO, a device) without
// ever waiting in the open itself. A plain open of a FIFO waits until a
// program opens its other end, and a window or a command that does it hangs
// for good; here the open answers at once.

#include <sys/types.h>

/// Opens `path` with `flags` (O_RDONLY, O_WRONLY, O_CREAT, ...; O_CLOEXEC is
/// added) without waiting: for writing, a FIFO that no program reads from
/// fails at once with ENXIO; for reading, a FIFO opens at once whether or not
/// anybody writes to it. Once open, the descriptor waits in read and write
/// as usual. Returns the descriptor, or -1 with errno set.
int openWithoutBlocking(const char* path, int flags, mode_t mode = 0666);

/// Whether `fd` is open on a regular file.
bool isRegularFile(int fd);
