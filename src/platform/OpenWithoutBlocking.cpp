/*
 * Opens with O_NONBLOCK and clears the flag on the new descriptor, so only the open itself is kept
 * from waiting.
 */
#include "platform/OpenWithoutBlocking.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int openWithoutBlocking(const char* path, int flags, mode_t mode)
{
    int fd;
    do
        fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
        const int error = errno;
        ::close(fd);
        // close may overwrite errno, and the caller needs the reason fcntl failed.
        errno = error;
        return -1;
    }
    return fd;
}

bool isRegularFile(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}
