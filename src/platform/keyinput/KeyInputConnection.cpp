#include "platform/keyinput/KeyInputConnection.h"

#include <QCoreApplication>

#include <chrono>

// The thread that opens, watches and re-opens one device. It is also the
// device's receiver: edges go straight on to the hub, a loss wakes the thread.
class KeyInputConnection::Worker final : public KeyInputReceiver {
public:
    Worker(KeyInputConnection& owner, std::unique_ptr<KeyInputDevice> device)
        : owner_(owner), source_(owner.source_), device_(std::move(device)), thread_([this] { run(); })
    {
    }

    ~Worker() override
    {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void retryNow()
    {
        {
            std::lock_guard lock(mutex_);
            retry_ = true;
        }
        wake_.notify_all();
    }

    // Device thread.
    void keyChanged(bool down, TimeMs atMs) override { owner_.hub_.setKey(source_, down, atMs); }
    void leverChanged(KeyChannel lever, bool down, TimeMs atMs) override
    {
        owner_.hub_.setLever(source_, lever, down, atMs);
    }

    void deviceLost(const std::string& reason) override
    {
        {
            std::lock_guard lock(mutex_);
            lost_ = true;
            lostReason_ = reason;
        }
        wake_.notify_all();
    }

private:
    void announce(KeyInputState state, const std::string& detail)
    {
        if (state == announced_)
            return;
        announced_ = state;
        KeyInputConnection* owner = &owner_;
        QString text = QString::fromStdString(detail);
        QMetaObject::invokeMethod(owner, [owner, state, text] { owner->announce(state, text); },
                                  Qt::QueuedConnection);
    }

    // Waits for the retry period, a retry request, a loss or the end.
    // Returns false when the thread is to end.
    bool pause(std::unique_lock<std::mutex>& lock)
    {
        wake_.wait_for(lock, std::chrono::milliseconds(owner_.retryMs_),
                       [this] { return quit_ || retry_ || lost_; });
        retry_ = false;
        return !quit_;
    }

    void run()
    {
        bool open = false;
        std::unique_lock lock(mutex_);
        while (!quit_) {
            if (!open) {
                lock.unlock();
                std::string reason;
                open = device_->open(*this, reason);
                lock.lock();
                if (open) {
                    lost_ = false;
                    announce(KeyInputState::Open, device_->description());
                    continue;
                }
                // A device that vanished stays "lost" until it is back; one
                // that was never there is "missing". Either is said once.
                if (announced_ != KeyInputState::Lost)
                    announce(KeyInputState::Missing, reason);
                if (!pause(lock))
                    break;
                continue;
            }
            if (!pause(lock))
                break;
            std::string reason;
            if (!lost_) {
                lock.unlock();
                const bool there = device_->stillThere(reason);
                lock.lock();
                if (there)
                    continue;
            } else {
                reason = lostReason_;
            }
            lock.unlock();
            device_->close();
            lock.lock();
            open = false;
            lost_ = false;
            announce(KeyInputState::Lost, reason);
        }
        if (open) {
            lock.unlock();
            device_->close();
        }
    }

    KeyInputConnection& owner_;
    const KeySource source_;
    std::unique_ptr<KeyInputDevice> device_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
    bool retry_ = false;
    bool lost_ = false;
    std::string lostReason_;
    KeyInputState announced_ = KeyInputState::Opening;
    std::thread thread_;   // last: starts once everything above exists
};

KeyInputConnection::KeyInputConnection(KeyInputHub& hub, KeySource source, std::function<TimeMs()> now, int retryMs,
                                       QObject* parent)
    : QObject(parent), hub_(hub), source_(source), now_(std::move(now)), retryMs_(retryMs)
{
}

KeyInputConnection::~KeyInputConnection() { stopWorker(); }

void KeyInputConnection::stopWorker()
{
    if (!worker_)
        return;
    worker_.reset();
    releaseKey();
}

// A device that is closed or gone holds nothing: its release may never come.
void KeyInputConnection::releaseKey()
{
    const TimeMs now = now_();
    hub_.setKey(source_, false, now);
    hub_.setLever(source_, KeyChannel::Dit, false, now);
    hub_.setLever(source_, KeyChannel::Dah, false, now);
}

void KeyInputConnection::setDevice(std::unique_ptr<KeyInputDevice> device)
{
    stopWorker();
    // Whatever the old device's thread had queued for the window is stale now.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    if (!device) {
        description_.clear();
        announce(KeyInputState::None, {});
        return;
    }
    description_ = QString::fromStdString(device->description());
    announce(KeyInputState::Opening, description_);
    worker_ = std::make_unique<Worker>(*this, std::move(device));
}

void KeyInputConnection::retryNow()
{
    if (worker_)
        worker_->retryNow();
}

void KeyInputConnection::announce(KeyInputState state, const QString& detail)
{
    if (state == KeyInputState::Lost)
        releaseKey();
    state_ = state;
    detail_ = detail;
    emit stateChanged(state, detail);
}
