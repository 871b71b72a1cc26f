#pragma once
// One Quillbox per user and login: a second start finds the running instance
// through a local socket, asks it to come to the front, and ends without
// showing anything once it has answered. A socket left behind by a crashed
// instance is cleared, so it never blocks the next start; an instance that
// is still there but does not answer (hung) does not lock the user out
// either: the second start then runs normally and says so.
//
// The socket lives in $XDG_RUNTIME_DIR when that is set (per user and
// login, so two logins on different displays do not raise each other's
// window), else in the temporary directory.

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    /// How long a second start waits for the running instance's answer.
    static constexpr int kAnswerTimeoutMs = 2000;

    /// `key` names the instance (tests pass their own, the program a name
    /// derived from the user); a key with a '/' is a socket path as it is.
    explicit SingleInstance(QString key, QObject* parent = nullptr);
    ~SingleInstance() override;

    /// The socket name of the program for the current user.
    static QString defaultKey();

    /// The socket file of `key`: in $XDG_RUNTIME_DIR when set, else in the
    /// temporary directory.
    static QString socketPathFor(const QString& key);
    QString socketPath() const { return path_; }

    enum class Knock {
        NobodyThere,   ///< no instance runs: become the running one
        Raised,        ///< the running instance came to the front: end with exit code 0
        NoAnswer,      ///< an instance holds the socket but did not answer in time
    };

    /// Asks a running instance to come to the front and waits for its answer.
    Knock askRunningInstanceToRaise(int timeoutMs = kAnswerTimeoutMs);

    /// Becomes the running instance. `raise` runs on the GUI thread whenever
    /// a later start knocks. Returns false if the socket could not be set up
    /// (the program then simply runs without the single-instance rule).
    bool listen(std::function<void()> raise);

    /// Gives the socket up (at exit, before the sound shuts down, so that a
    /// new start is never turned away by an instance on its way out).
    void release();

private:
    QString path_;
    QLocalServer* server_ = nullptr;
    std::function<void()> raise_;
};
