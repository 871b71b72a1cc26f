#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <utility>

namespace {

constexpr int kRandomLength = 6;   // the XXXXXX of mkstemp

bool isRandomPart(const char* text)
{
    for (int i = 0; i < kRandomLength; ++i) {
        const char c = text[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!ok)
            return false;
    }
    return text[kRandomLength] == '\0';
}

// Whether `name` is one of our temporaries: ".<file>.save-XXXXXX" of a save
// or ".<file>.render-XXXXXX" of a render, XXXXXX as mkstemp makes it.
bool isOurTemporaryName(const char* name)
{
    const size_t length = std::strlen(name);
    if (name[0] != '.' || length < size_t(kRandomLength) + 2 || !isRandomPart(name + length - kRandomLength))
        return false;
    const std::string_view rest(name + 1, length - 1 - kRandomLength);
    for (const std::string_view kind : {std::string_view(".save-"), std::string_view(".render-")})
        if (rest.size() > kind.size() && rest.substr(rest.size() - kind.size()) == kind)
            return true;
    return false;
}

} // namespace

// Only our own regular files with our exact name patterns go, and only once
// they are old enough that no save still running can own them.
void removeStaleTemporaries(const QString& folder)
{
    DIR* dir = ::opendir(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData());
    if (!dir)
        return;
    const time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (!isOurTemporaryName(name))
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (now - st.st_mtime <= kStrayTemporaryAgeSeconds)
            continue;
        ::unlinkat(::dirfd(dir), name, 0);
    }
    ::closedir(dir);
}

namespace {

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

QString temporaryPrefixFor(const QString& fileName)
{
    return QStringLiteral(".") + fileName + QStringLiteral(".save-");
}

namespace {

using Step = SaveError::Step;

bool fail(QString* error, SaveError* cause, Step failed, int code)
{
    const char* what = "";
    switch (failed) {
    case Step::FileReadOnly: what = "the file may not be written"; break;
    case Step::CreateInFolder: what = "cannot create a file in the folder"; break;
    case Step::WriteFile: what = "cannot write the file"; break;
    case Step::ReplaceFile: what = "cannot replace the file"; break;
    case Step::None:
    case Step::FileUnreadable: break;
    }
    if (error)
        *error = QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code));
    if (cause)
        *cause = SaveError{failed, code};
    return false;
}

} // namespace

PreparedFile::~PreparedFile()
{
    abandon();
}

PreparedFile::PreparedFile(PreparedFile&& other) noexcept
    : temporary_(std::exchange(other.temporary_, {})), final_(std::move(other.final_)),
      folder_(std::move(other.folder_)), probe_(std::move(other.probe_))
{
}

PreparedFile& PreparedFile::operator=(PreparedFile&& other) noexcept
{
    if (this != &other) {
        abandon();
        temporary_ = std::exchange(other.temporary_, {});
        final_ = std::move(other.final_);
        folder_ = std::move(other.folder_);
        probe_ = std::move(other.probe_);
    }
    return *this;
}

void PreparedFile::abandon()
{
    if (!temporary_.isEmpty())
        ::unlink(temporary_.constData());
    temporary_.clear();
}

// Each write is checked: QSaveFile cannot be used here, as it reports a file
// cut short by a full disk as saved, and its temporary names are not ours to
// recognise after a crash.
bool PreparedFile::prepare(const QString& path, const QByteArray& bytes, QString* error, const SaveStepProbe& probe,
                           SaveError* cause)
{
    abandon();
    probe_ = probe;
    auto step = [&probe](SaveStep s) {
        if (probe)
            probe(s);
    };

    // Write through a symbolic link to the file it names, as an editor would.
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink() && info.exists())
        target = info.canonicalFilePath();
    const QFileInfo targetInfo(target);

    const QByteArray finalName = QFile::encodeName(target);
    const QByteArray folder = QFile::encodeName(targetInfo.absolutePath());

    // The rename would go round the file's own permissions: a file the user
    // made read-only stays as it is, whoever runs the program.
    struct stat old {};
    const bool exists = ::stat(finalName.constData(), &old) == 0;
    if (exists && ((old.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, finalName.constData(), W_OK, AT_EACCESS) != 0))
        return fail(error, cause, Step::FileReadOnly, EACCES);

    const QByteArray prefix = QFile::encodeName(temporaryPrefixFor(targetInfo.fileName()));
    removeStaleTemporaries(targetInfo.absolutePath());

    QByteArray tempName = folder + '/' + prefix + QByteArray(kRandomLength, 'X');
    const int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(error, cause, Step::CreateInFolder, errno);
    step(SaveStep::TemporaryCreated);

    auto abandonWith = [&](Step failed) {
        const int code = errno;
        ::close(fd);
        ::unlink(tempName.constData());
        return fail(error, cause, failed, code);
    };

    // The new file gets the permissions of the old one; a first file those
    // of a file made by the user.
    if (exists) {
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }

    const qsizetype half = bytes.size() / 2;
    if (!writeAll(fd, bytes.constData(), half))
        return abandonWith(Step::WriteFile);
    step(SaveStep::HalfWritten);
    if (!writeAll(fd, bytes.constData() + half, bytes.size() - half))
        return abandonWith(Step::WriteFile);
    step(SaveStep::Written);
    if (::fsync(fd) != 0)
        return abandonWith(Step::WriteFile);
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(tempName.constData());
        return fail(error, cause, Step::WriteFile, code);
    }
    temporary_ = tempName;
    final_ = finalName;
    folder_ = folder;
    step(SaveStep::Synced);
    return true;
}

bool PreparedFile::commit(QString* error, SaveError* cause)
{
    if (temporary_.isEmpty())
        return fail(error, cause, Step::WriteFile, ENOENT);
    if (::rename(temporary_.constData(), final_.constData()) != 0) {
        const int code = errno;
        abandon();
        return fail(error, cause, Step::ReplaceFile, code);
    }
    temporary_.clear();
    if (probe_)
        probe_(SaveStep::Renamed);

    // Make the rename itself durable; a failure here loses nothing.
    const int dirFd = ::open(folder_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error, const SaveStepProbe& probe,
                         SaveError* cause)
{
    PreparedFile file;
    return file.prepare(path, bytes, error, probe, cause) && file.commit(error, cause);
}
