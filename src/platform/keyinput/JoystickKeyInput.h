#pragma once
// The key on button 1 of a joystick or gamepad, the game port's own wiring
// carried over to USB (SDL2).
//
// Every joystick present is opened; a press or release of button 1 on any
// of them is an edge. SDL's events are read on a thread of its own, and each
// edge carries the time SDL saw it. When the last joystick is unplugged the
// input is lost; the connection opens it again when one comes back.

#include "platform/keyinput/KeyInputDevice.h"

#include <atomic>
#include <thread>

class JoystickKeyInput final : public KeyInputDevice {
public:
    explicit JoystickKeyInput(KeyInputClock clock);
    /// As a paddle: button 1 is the dit lever, button 2 the dah lever. Before open.
    void setPaddle(bool on) { paddle_ = on; }
    ~JoystickKeyInput() override;

    bool open(KeyInputReceiver& receiver, std::string& reason) override;
    void close() override;
    std::string description() const override;

private:
    void run(KeyInputReceiver& receiver, std::atomic<int>& started, std::string& reason);

    KeyInputClock clock_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::string name_;
    bool paddle_ = false;
};
