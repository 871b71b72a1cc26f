#pragma once
// One Quillbox per user: a second start finds the running instance through
// a local socket, asks it to come to the front, and ends without showing
// anything. A socket left behind by a crashed instance is cleared, so it
// never blocks the next start.

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    /// `key` names the instance (tests pass their own, the program a name
    /// derived from the user).
    explicit SingleInstance(QString key, QObject* parent = nullptr);
    ~SingleInstance() override;

    /// The socket name of the program for the current user.
    static QString defaultKey();

    /// True when another instance answered: it has been asked to come to the
    /// front and this one should end with exit code 0.
    bool askRunningInstanceToRaise(int timeoutMs = 500);

    /// Becomes the running instance. `raise` runs on the GUI thread whenever
    /// a later start knocks. Returns false if the socket could not be set up
    /// (the program then simply runs without the single-instance rule).
    bool listen(std::function<void()> raise);

private:
    QString key_;
    QLocalServer* server_ = nullptr;
    std::function<void()> raise_;
};
