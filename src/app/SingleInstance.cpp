#include "app/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
const QByteArray kRaise = "raise\n";
const QByteArray kRaised = "raised\n";

// At exit the socket is removed under the lock; a start that holds the lock
// meanwhile is not waited for longer than this (the file then stays, and the
// next start clears it as stale).
constexpr int kReleaseWaitMs = 500;

/// Why the folder `path` is not private to this user, or empty when it is:
/// a real folder (not a link), owned by this user, closed to everybody else.
QString whyNotPrivate(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ELOOP || errno == ENOTDIR ? QStringLiteral("is not a folder")
                                                  : QStringLiteral("cannot be opened (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st{};
    const int rc = ::fstat(fd, &st);
    ::close(fd);
    if (rc != 0 || !S_ISDIR(st.st_mode))
        return QStringLiteral("is not a folder");
    if (st.st_uid != ::geteuid())
        return QStringLiteral("belongs to another user");
    if ((st.st_mode & 077) != 0)
        return QStringLiteral("is open to other users");
    return {};
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

SingleInstance::SingleInstance(QString key, QObject* parent) : QObject(parent)
{
    path_ = socketPathFor(key, &problem_);
    if (!path_.isEmpty())
        lockPath_ = path_ + QStringLiteral(".lock");
}

SingleInstance::~SingleInstance()
{
    release();
    dropLock();
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

QString SingleInstance::defaultKey()
{
    return QStringLiteral("quillbox-%1").arg(uint(getuid()));
}

QString SingleInstance::privateFolder(QString* problem)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && whyNotPrivate(runtime).isEmpty())
        return runtime;
    const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("quillbox-runtime-%1").arg(uint(::geteuid())));
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
        if (problem)
            *problem = QStringLiteral("the folder %1 cannot be made (%2)")
                           .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    const QString why = whyNotPrivate(folder);
    if (why.isEmpty())
        return folder;
    if (problem)
        *problem = QStringLiteral("the folder %1 %2").arg(folder, why);
    return {};
}

QString SingleInstance::socketPathFor(const QString& key, QString* problem)
{
    if (key.contains(QLatin1Char('/')))
        return key;
    const QString folder = privateFolder(problem);
    return folder.isEmpty() ? QString() : QDir(folder).filePath(key);
}

bool SingleInstance::takeLock(int waitMs)
{
    if (locked_)
        return true;
    if (lockPath_.isEmpty())
        return false;
    const QByteArray lockFile = QFile::encodeName(lockPath_);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (lockFd_ < 0) {
            lockFd_ = ::open(lockFile.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            struct stat st{};
            if (lockFd_ >= 0 && (::fstat(lockFd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())) {
                ::close(lockFd_);
                lockFd_ = -1;
                problem_ = QStringLiteral("the lock file %1 is not this user's").arg(lockPath_);
                return false;
            }
            if (lockFd_ < 0) {
                problem_ = QStringLiteral("the lock file %1 cannot be opened (%2)")
                               .arg(lockPath_, QString::fromLocal8Bit(std::strerror(errno)));
                return false;
            }
        }
        if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) {
            // The instance that held it may have removed the file at its
            // exit: a lock on a file no longer there keeps nobody out.
            struct stat held{}, named{};
            if (::fstat(lockFd_, &held) == 0 && ::stat(lockFile.constData(), &named) == 0 && sameFile(held, named)) {
                locked_ = true;
                return true;
            }
            ::close(lockFd_);
            lockFd_ = -1;
            continue;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (waited.elapsed() >= waitMs)
            return false;
        ::usleep(5000);
    }
}

void SingleInstance::dropLock()
{
    if (locked_)
        ::flock(lockFd_, LOCK_UN);
    locked_ = false;
}

SingleInstance::Knock SingleInstance::askRunningInstanceToRaise(int timeoutMs, int startWaitMs)
{
    if (path_.isEmpty())
        return Knock::Unsafe;
    if (!takeLock(startWaitMs))
        return problem_.isEmpty() ? Knock::StartUnderWay : Knock::Unsafe;
    // Only a socket of this user's is knocked at.
    struct stat st{};
    if (::lstat(QFile::encodeName(path_).constData(), &st) == 0 && (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())) {
        problem_ = QStringLiteral("%1 is not a socket of this user's").arg(path_);
        dropLock();
        return Knock::Unsafe;
    }

    QElapsedTimer clock;
    clock.start();
    QLocalSocket socket;
    socket.connectToServer(path_);
    if (!socket.waitForConnected(timeoutMs))
        return Knock::NobodyThere;
    socket.write(kRaise);
    socket.flush();
    // The kernel accepts a connection even for an instance that hangs: only
    // its answer shows that it is alive.
    QByteArray answer;
    while (!answer.contains('\n')) {
        int left = timeoutMs - int(clock.elapsed());
        if (left <= 0 || !socket.waitForReadyRead(left))
            break;
        answer += socket.readAll();
    }
    socket.abort();
    if (!answer.startsWith(kRaised.trimmed()))
        return Knock::NoAnswer;
    dropLock();
    return Knock::Raised;
}

bool SingleInstance::listen(std::function<void()> raise)
{
    if (!locked_ || listenFd_ >= 0)
        return false;
    const QByteArray file = QFile::encodeName(path_);
    sockaddr_un addr{};
    if (file.size() >= qsizetype(sizeof addr.sun_path))
        return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, file.constData(), size_t(file.size()));

    // Nobody answered askRunningInstanceToRaise while this start holds the
    // lock, so a socket file that is still there was left by an instance
    // that crashed or hangs.
    ::unlink(file.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    struct stat st{};
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0
        || ::chmod(file.constData(), 0600) != 0 || ::listen(fd, 16) != 0 || ::lstat(file.constData(), &st) != 0) {
        ::close(fd);
        return false;
    }
    listenFd_ = fd;
    socketDev_ = st.st_dev;
    socketIno_ = st.st_ino;
    raise_ = std::move(raise);
    notifier_ = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { accept(); });
    return true;
}

void SingleInstance::accept()
{
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        auto* client = new QLocalSocket(this);
        if (!client->setSocketDescriptor(qintptr(fd))) {
            ::close(fd);
            delete client;
            continue;
        }
        connect(client, &QLocalSocket::readyRead, this, [this, client] {
            if (client->readAll().startsWith(kRaise.trimmed())) {
                if (raise_)
                    raise_();
                client->write(kRaised);
                client->flush();
            }
        });
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    }
}

void SingleInstance::finishStart()
{
    dropLock();
}

bool SingleInstance::ourSocketIsThere() const
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path_).constData(), &st) == 0 && st.st_dev == socketDev_
           && st.st_ino == socketIno_;
}

void SingleInstance::release()
{
    if (listenFd_ < 0)
        return;
    delete notifier_;
    notifier_ = nullptr;
    ::close(listenFd_);
    listenFd_ = -1;
    // A start that found this instance hung may have put its own socket in
    // place meanwhile: only our own file goes, and only under the lock.
    if (takeLock(kReleaseWaitMs)) {
        if (ourSocketIsThere()) {
            ::unlink(QFile::encodeName(path_).constData());
            ::unlink(QFile::encodeName(lockPath_).constData());
        }
        dropLock();
    }
}
