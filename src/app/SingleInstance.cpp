#include "app/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {
const QByteArray kRaise = "raise\n";
const QByteArray kRaised = "raised\n";
} // namespace

SingleInstance::SingleInstance(QString key, QObject* parent) : QObject(parent), path_(socketPathFor(key)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultKey()
{
    return QStringLiteral("quillbox-%1").arg(uint(getuid()));
}

QString SingleInstance::socketPathFor(const QString& key)
{
    if (key.contains(QLatin1Char('/')))
        return key;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(key);
    return QDir(QDir::tempPath()).filePath(key);
}

SingleInstance::Knock SingleInstance::askRunningInstanceToRaise(int timeoutMs)
{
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
    return answer.startsWith(kRaised.trimmed()) ? Knock::Raised : Knock::NoAnswer;
}

bool SingleInstance::listen(std::function<void()> raise)
{
    raise_ = std::move(raise);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path_)) {
        // Nobody answered askRunningInstanceToRaise, so a socket file that is
        // still there was left by an instance that crashed or hangs.
        QLocalServer::removeServer(path_);
        if (!server_->listen(path_))
            return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server_->nextPendingConnection()) {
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
    });
    return true;
}

void SingleInstance::release()
{
    if (server_) {
        server_->close();   // removes the socket file
        delete server_;
        server_ = nullptr;
    }
}
