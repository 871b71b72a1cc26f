/*
 * Sorts a path by one stat call, which follows symbolic links; any failure of that call counts as
 * Missing, so a dangling link does too.
 */
#include "platform/FileKind.h"

#include <sys/stat.h>
#include <unistd.h>

FileKind fileKindOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return FileKind::Missing;
    if (S_ISREG(st.st_mode))
        return FileKind::Regular;
    if (S_ISFIFO(st.st_mode))
        return FileKind::Pipe;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return FileKind::Device;
    if (S_ISDIR(st.st_mode))
        return FileKind::Directory;
    return FileKind::Other;
}
