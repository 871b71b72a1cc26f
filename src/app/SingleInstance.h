#pragma once
// One Quillbox per user and login: a second start finds the running instance
// through a local socket, asks it to come to the front, and ends without
// showing anything once it has answered. A socket left behind by a crashed
// instance is cleared, so it never blocks the next start; an instance that
// is still there but does not answer (hung) does not lock the user out
// either: the second start then runs normally and says so.
//
// Two starts at the same moment: a lock file (flock) next to the socket is
// held from the knock until the new instance's event loop answers knocks
// itself. A start that finds the lock taken waits for it, then knocks, and
// so always finds the one that started first. The socket file is only
// created or removed under that lock, and an instance removes it at exit
// only while it is still its own: no start ever removes a live instance's
// socket.
//
// The socket lives in $XDG_RUNTIME_DIR when that is the user's own private
// folder (per user and login, so two logins on different displays do not
// raise each other's window), else in <temporary folder>/quillbox-runtime-<uid>, a
// folder of mode 0700 that the program creates. Its owner and mode are
// checked before anything in it is trusted: another local user who made a
// folder of that name cannot answer in the program's place.

#include <QObject>
#include <QString>

#include <functional>

#include <sys/types.h>

class QSocketNotifier;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    /// How long a second start waits for the running instance's answer.
    static constexpr int kAnswerTimeoutMs = 2000;
    /// How long a start waits for another start that is under way to get
    /// to its window.
    static constexpr int kStartWaitMs = 20000;

    /// `key` names the instance (tests pass their own, the program a name
    /// derived from the user); a key with a '/' is a socket path as it is.
    explicit SingleInstance(QString key, QObject* parent = nullptr);
    ~SingleInstance() override;

    /// The socket name of the program for the current user.
    static QString defaultKey();

    /// The private folder for the sockets of this user: $XDG_RUNTIME_DIR
    /// when it is a folder of this user's that nobody else may enter, else
    /// <temporary folder>/quillbox-runtime-<uid>, created with mode 0700 when it is
    /// not there. Empty when that folder cannot be trusted (another owner, a
    /// link, open to others); `problem` then says why, in one line.
    static QString privateFolder(QString* problem = nullptr);

    /// The socket file of `key` in privateFolder(); empty, with `problem`
    /// set, when there is no private folder.
    static QString socketPathFor(const QString& key, QString* problem = nullptr);
    QString socketPath() const { return path_; }

    /// Why this instance runs without the single-instance rule (no private
    /// folder, or a socket that is not the user's own); empty otherwise.
    QString problem() const { return problem_; }

    enum class Knock {
        NobodyThere,     ///< no instance runs: become the running one
        Raised,          ///< the running instance came to the front: end with exit code 0
        NoAnswer,        ///< an instance holds the socket but did not answer in time
        StartUnderWay,   ///< another start held the lock for longer than the wait
        Unsafe,          ///< no private place for the socket: see problem()
    };

    /// Waits (at most `startWaitMs`) until no other start is under way, then
    /// asks a running instance to come to the front and waits `timeoutMs`
    /// for its answer. Unless the answer is Raised, this start keeps the
    /// lock: listen() and finishStart() follow.
    Knock askRunningInstanceToRaise(int timeoutMs = kAnswerTimeoutMs, int startWaitMs = kStartWaitMs);

    /// Becomes the running instance. `raise` runs on the GUI thread whenever
    /// a later start knocks. Returns false, touching no socket, when this
    /// start does not hold the lock (another start or a hung instance has
    /// it) or the socket could not be set up: the program then simply runs
    /// without the single-instance rule.
    bool listen(std::function<void()> raise);

    /// The event loop answers knocks from now on: later starts may knock.
    /// The program calls it once its window is up and the loop runs.
    void finishStart();

    /// Gives the socket up (at exit, before the sound shuts down, so that a
    /// new start is never turned away by an instance on its way out).
    void release();

private:
    bool takeLock(int waitMs);
    void dropLock();
    void accept();
    bool ourSocketIsThere() const;

    QString path_;
    QString lockPath_;
    QString problem_;
    int lockFd_ = -1;        // open lock file, or -1
    bool locked_ = false;    // this instance holds the lock
    int listenFd_ = -1;
    dev_t socketDev_ = 0;    // the socket file this instance made
    ino_t socketIno_ = 0;
    QSocketNotifier* notifier_ = nullptr;
    std::function<void()> raise_;
};
