#include "platform/keyinput/KeyInputHub.h"

#include "platform/TimerService.h"

#include <QThread>

#include <algorithm>

KeyInputHub::KeyInputHub(TimerService& timers, GamePortKey gamePortKey, QObject* parent)
    : QObject(parent), timers_(timers), gamePortKey_(std::move(gamePortKey)),
      self_(std::make_shared<KeyInputHub*>(this))
{
}

void KeyInputHub::report(KeySource source, KeyChannel channel, bool down, TimeMs atMs)
{
    std::lock_guard lock(mutex_);
    reports_.push_back(Report{source, channel, down, atMs, nextOrder_++});
    scheduleDelivery();
}

void KeyInputHub::keyerKey(bool down, TimeMs atMs)
{
    take(KeySource::Keyer, KeyChannel::Key, down, atMs);
}

void KeyInputHub::scheduleDelivery()
{
    if (deliveryScheduled_)
        return;
    deliveryScheduled_ = true;
    std::weak_ptr<KeyInputHub*> weak = self_;
    auto deliver = [weak] {
        if (auto hub = weak.lock())
            (*hub)->deliverPending();
    };
    // The real timer service takes posts from any thread. The virtual one
    // (tests) is GUI-thread only: an input thread reaches it through Qt's
    // event queue first.
    if (!timers_.isVirtual() || QThread::currentThread() == thread()) {
        timers_.post(deliver);
        return;
    }
    TimerService* timers = &timers_;
    QMetaObject::invokeMethod(this, [timers, deliver] { timers->post(deliver); }, Qt::QueuedConnection);
}

void KeyInputHub::deliverPending()
{
    // A keyEdge handler may pump messages and so call this again: the
    // delivery already running takes what came in meanwhile, after what it
    // is emitting, so that edges never overtake each other.
    if (delivering_)
        return;
    delivering_ = true;
    for (;;) {
        std::vector<Report> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(reports_);
            deliveryScheduled_ = false;
        }
        if (batch.empty())
            break;
        deliver(batch);
    }
    delivering_ = false;
}

void KeyInputHub::deliver(std::vector<Report>& batch)
{
    // Inputs on different threads may report in a different order than their
    // edges happened; within a batch the time decides.
    std::stable_sort(batch.begin(), batch.end(), [](const Report& a, const Report& b) {
        return a.atMs != b.atMs ? a.atMs < b.atMs : a.order < b.order;
    });
    for (const Report& r : batch)
        take(r.source, r.channel, r.down, r.atMs);
}

void KeyInputHub::take(KeySource source, KeyChannel channel, bool down, TimeMs atMs)
{
    // A report older than one already delivered (it came in after that
    // batch had gone) counts as happening then: time never runs back.
    atMs = std::max(atMs, lastReportMs_);
    lastReportMs_ = atMs;
    std::array<bool, kKeySourceCount>& inputs = held_[size_t(channel)];
    bool& held = inputs[size_t(source)];
    if (held == down)
        return;   // a repeat of the input's own state
    held = down;
    const bool anyDown = std::any_of(inputs.begin(), inputs.end(), [](bool h) { return h; });
    if (channel != KeyChannel::Key) {
        if (anyDown == leverDown_[size_t(channel)])
            return;
        leverDown_[size_t(channel)] = anyDown;
        emit leverEdge(channel, anyDown, atMs);
        return;
    }
    if (anyDown == keyDown_)
        return;   // another input already holds the key, or still does
    keyDown_ = anyDown;
    lastEdgeMs_ = atMs;
    if (gamePortKey_)
        gamePortKey_(anyDown);
    emit keyEdge(anyDown, atMs);
}
