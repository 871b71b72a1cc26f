#include "platform/keyinput/JoystickKeyInput.h"

#include <SDL.h>

#include <map>

#include <chrono>
#include <thread>

namespace {

// How often the thread looks at the joysticks. SDL 2 stamps an event when it
// reads it, so this is also the resolution of the edges' times; 2 ms is far
// below the shortest element keyed by hand, and keeps the idle cost low
// (waiting in SDL_WaitEvent looks every millisecond and costs twice as much).
constexpr auto kPollInterval = std::chrono::milliseconds(2);

} // namespace

JoystickKeyInput::JoystickKeyInput(KeyInputClock clock) : clock_(std::move(clock)) {}

JoystickKeyInput::~JoystickKeyInput() { close(); }

std::string JoystickKeyInput::description() const { return name_.empty() ? "Joystick" : name_; }

bool JoystickKeyInput::open(KeyInputReceiver& receiver, std::string& reason)
{
    close();
    stop_ = false;
    // 0: starting, 1: running, -1: could not start (reason set by the thread).
    std::atomic<int> started{0};
    std::string why;
    thread_ = std::thread([this, &receiver, &started, &why] { run(receiver, started, why); });
    started.wait(0);
    if (started == 1)
        return true;
    thread_.join();
    reason = why;
    return false;
}

void JoystickKeyInput::close()
{
    if (!thread_.joinable())
        return;
    stop_ = true;
    thread_.join();
}

void JoystickKeyInput::run(KeyInputReceiver& receiver, std::atomic<int>& started, std::string& reason)
{
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // SDL would otherwise take SIGINT and SIGTERM for itself and turn them
    // into events nobody reads: the program could no longer be ended.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        reason = std::string("SDL: ") + SDL_GetError();
        started = -1;
        started.notify_all();
        return;
    }
    std::map<SDL_JoystickID, SDL_Joystick*> open;
    auto openIndex = [&open](int index) {
        if (SDL_Joystick* j = SDL_JoystickOpen(index))
            open.emplace(SDL_JoystickInstanceID(j), j);
    };
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        openIndex(i);
    if (open.empty()) {
        reason = "no joystick or gamepad found";
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        started = -1;
        started.notify_all();
        return;
    }
    name_ = SDL_JoystickName(open.begin()->second) ? SDL_JoystickName(open.begin()->second) : "Joystick";
    // The devices that were there before are announced again as added.
    SDL_FlushEvent(SDL_JOYDEVICEADDED);
    started = 1;
    started.notify_all();

    bool lost = false;
    int downCount[2] = {0, 0};   // button 1 (and 2, as a paddle) held on this many joysticks
    while (!stop_ && !lost) {
        SDL_JoystickUpdate();
        SDL_Event event;
        if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_JOYAXISMOTION, SDL_JOYDEVICEREMOVED) < 1) {
            std::this_thread::sleep_for(kPollInterval);
            continue;
        }
        switch (event.type) {
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP: {
            const int button = event.jbutton.button;
            if (button > (paddle_ ? 1 : 0) || !open.count(event.jbutton.which))
                break;
            // The time SDL stamped the event with, on the program's clock.
            const TimeMs ageMs = TimeMs(SDL_GetTicks()) - TimeMs(event.jbutton.timestamp);
            const TimeMs atMs = clock_() - std::max<TimeMs>(0, ageMs);
            const bool down = event.type == SDL_JOYBUTTONDOWN;
            int& count = downCount[button];
            const int before = count;
            count = std::max(0, count + (down ? 1 : -1));
            if ((before == 0) == (count == 0))
                break;
            if (paddle_)
                receiver.leverChanged(button == 0 ? KeyChannel::Dit : KeyChannel::Dah, count > 0, atMs);
            else
                receiver.keyChanged(count > 0, atMs);
            break;
        }
        case SDL_JOYDEVICEADDED:
            openIndex(event.jdevice.which);
            break;
        case SDL_JOYDEVICEREMOVED: {
            auto it = open.find(event.jdevice.which);
            if (it == open.end())
                break;
            SDL_JoystickClose(it->second);
            open.erase(it);
            if (open.empty())
                lost = true;
            break;
        }
        default:
            break;
        }
    }
    for (auto& [id, j] : open)
        SDL_JoystickClose(j);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    if (lost)
        receiver.deviceLost("joystick unplugged");
}
