#pragma once
// Keeps one key-input device connected to the hub.
//
// A thread of its own opens the device, and while it is missing tries again
// every few seconds, so that plugging an adapter in works without a restart
// and the window never waits for a device. When an open device disappears the
// key is released at once and the change is announced once; the retries that
// follow stay silent until the device is back.

#include "platform/keyinput/KeyInputDevice.h"
#include "platform/keyinput/KeyInputHub.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

enum class KeyInputState {
    None,       // no device chosen
    Opening,    // first attempt under way
    Open,       // reporting
    Missing,    // could not be opened; trying again
    Lost,       // was open and disappeared; trying again
};

class KeyInputConnection : public QObject {
    Q_OBJECT

public:
    /// GUI thread. `now` (the program's clock, read on the GUI thread) stamps
    /// the release of a lost device; `retryMs` is the pause between attempts
    /// to open a missing device.
    KeyInputConnection(KeyInputHub& hub, KeySource source, std::function<TimeMs()> now, int retryMs = 2000,
                       QObject* parent = nullptr);
    ~KeyInputConnection() override;

    /// GUI thread: replaces the device (nullptr: none). The old one is closed
    /// first, releasing the key if it held it.
    void setDevice(std::unique_ptr<KeyInputDevice> device);
    /// GUI thread: the input the next device reports as (before setDevice).
    void setSource(KeySource source) { source_ = source; }

    /// GUI thread: the last state announced, and its detail text.
    KeyInputState state() const { return state_; }
    const QString& detail() const { return detail_; }
    /// What the current device is, for the user ("" with none).
    QString description() const { return description_; }

    /// GUI thread: try a missing device again now instead of at the next retry.
    void retryNow();

signals:
    /// GUI thread: the device was opened, could not be opened, or vanished.
    /// Emitted on changes only: retries that fail again say nothing.
    void stateChanged(KeyInputState state, const QString& detail);

private:
    class Worker;
    void stopWorker();
    void releaseKey();
    void announce(KeyInputState state, const QString& detail);   // GUI thread

    KeyInputHub& hub_;
    KeySource source_;
    std::function<TimeMs()> now_;
    int retryMs_;
    std::unique_ptr<Worker> worker_;
    KeyInputState state_ = KeyInputState::None;
    QString detail_;
    QString description_;
    std::shared_ptr<KeyInputConnection*> self_;
};
