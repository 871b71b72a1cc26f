#pragma once
// Where every key input meets: the one straight key the program sees.
//
// Any number of inputs (a keyboard key, the mouse on the key picture, MIDI,
// a serial-port modem line, a gamepad button) report their edges here, each
// with the time the edge happened. The hub hands the edges to the GUI thread
// in time order, merges the inputs (the key is down while any input holds it),
// drops repeats (keyboard auto-repeat, a second press of an input already
// down), sets the game port's key bit and only then emits keyEdge, so that a
// read of the game port inside a keyEdge handler agrees with the edge.

#include "platform/Clock.h"
#include "platform/keyinput/KeyInputDevice.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TimerService;

/// The inputs that can hold the key. `Default` is what the two-argument
/// setKey uses; `Keyer` is the paddle keyer, which keys from the levers.
enum class KeySource : uint8_t { Default, Keyboard, Mouse, Midi, Serial, Joystick, Keyer };
inline constexpr int kKeySourceCount = 7;

class KeyInputHub : public QObject {
    Q_OBJECT

public:
    /// Sets the game port's key bit (EmulatedPc::setKeyDown); GUI thread.
    using GamePortKey = std::function<void(bool down)>;

    /// Construct on the GUI thread. Edges reach the GUI thread through
    /// `timers.post`, so they arrive in order with the timer ticks.
    KeyInputHub(TimerService& timers, GamePortKey gamePortKey, QObject* parent = nullptr);

    /// Any thread: the key went down or up at `atMs` (the program's clock).
    void setKey(bool down, TimeMs atMs) { setKey(KeySource::Default, down, atMs); }
    /// Any thread: input `source` went down or up at `atMs`.
    void setKey(KeySource source, bool down, TimeMs atMs) { report(source, KeyChannel::Key, down, atMs); }
    /// Any thread: the dit or dah lever of input `source` went down or up.
    /// Levers do not key: they reach leverEdge, for the keyer.
    void setLever(KeySource source, KeyChannel lever, bool down, TimeMs atMs) { report(source, lever, down, atMs); }

    /// GUI thread: the keyer keys at `atMs`, now, in order with the edges
    /// delivered so far (its edges fall due on the keyer's own timer).
    void keyerKey(bool down, TimeMs atMs);

    /// GUI thread: whether the key is down after the edges delivered so far.
    bool keyDown() const { return keyDown_; }
    /// GUI thread: whether one input holds the key after the edges delivered so far.
    bool sourceDown(KeySource source) const { return held_[0][size_t(source)]; }
    /// GUI thread: whether any input holds the lever after the edges delivered so far.
    bool leverDown(KeyChannel lever) const { return leverDown_[size_t(lever)]; }
    /// GUI thread: the time of the last edge emitted (0 before any).
    TimeMs lastEdgeMs() const { return lastEdgeMs_; }

    /// GUI thread: delivers every edge reported so far, now. The posted
    /// delivery does the same; tests and the sampling loop may call it early.
    void deliverPending();

signals:
    /// GUI thread: the key went down or up at `atMs`. Times never go back.
    void keyEdge(bool down, TimeMs atMs);
    /// GUI thread: a lever of the paddle went down or up at `atMs` (the lever
    /// is down while any input holds it). Times never go back.
    void leverEdge(KeyChannel lever, bool down, TimeMs atMs);

private:
    struct Report {
        KeySource source;
        KeyChannel channel;
        bool down;
        TimeMs atMs;
        uint64_t order;     // arrival order breaks ties between equal times
    };

    void report(KeySource source, KeyChannel channel, bool down, TimeMs atMs);
    void scheduleDelivery();   // mutex held
    void deliver(std::vector<Report>& batch);
    /// Takes one edge of one input, delivered in order: GUI thread.
    void take(KeySource source, KeyChannel channel, bool down, TimeMs atMs);

    TimerService& timers_;
    GamePortKey gamePortKey_;
    // Posted deliveries hold a weak reference, so none runs after the hub is gone.
    std::shared_ptr<KeyInputHub*> self_;

    std::mutex mutex_;
    std::vector<Report> reports_;    // not yet delivered
    uint64_t nextOrder_ = 0;
    bool deliveryScheduled_ = false;

    // GUI thread only.
    std::array<std::array<bool, kKeySourceCount>, 3> held_{};   // by channel, then input
    std::array<bool, 3> leverDown_{};                            // Dit and Dah used
    bool keyDown_ = false;
    TimeMs lastEdgeMs_ = 0;
    TimeMs lastReportMs_ = 0;
    bool delivering_ = false;
};
