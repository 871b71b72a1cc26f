// What the key inputs cost and how fast their edges arrive, in real time.
//
// 1. The hub: an input thread reports an edge every 2 ms; the GUI thread,
//    pumping as send mode does, gets keyEdge. Prints the delay from the
//    report to the signal (median, p99, max in microseconds).
// 2. A gamepad (SDL's virtual joystick): the delay from a button change to
//    the edge leaving the input's thread, and the processor time the open
//    input takes while nobody keys (percent of one core), beside what a
//    thread that only wakes as often costs.
//
//   bench_key_inputs [seconds, default 3]

#include "platform/RealTimerService.h"
#include "platform/keyinput/JoystickKeyInput.h"
#include "platform/keyinput/KeyInputHub.h"

#include <QCoreApplication>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

namespace {

int64_t monotonicUs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

void printDelays(const char* what, std::vector<int64_t> us)
{
    if (us.empty()) {
        std::printf("%-40s no samples\n", what);
        return;
    }
    std::sort(us.begin(), us.end());
    std::printf("%-40s n=%zu  median %lld us  p99 %lld us  max %lld us\n", what, us.size(),
                (long long)us[us.size() / 2], (long long)us[us.size() * 99 / 100], (long long)us.back());
}

void hubDelay(double seconds)
{
    RealTimerService timers;
    KeyInputHub hub(timers, [](bool) {});
    std::vector<int64_t> delays;
    std::atomic<int64_t> reportedUs{0};
    QObject::connect(&hub, &KeyInputHub::keyEdge, [&](bool, TimeMs) {
        delays.push_back(monotonicUs() - reportedUs.load());
    });
    const int edges = int(seconds * 500);
    std::atomic<bool> done{false};
    std::thread input([&] {
        for (int i = 0; i < edges; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            reportedUs = monotonicUs();
            hub.setKey(KeySource::Serial, i % 2 == 0, RealTimerService::monotonicMs());
        }
        done = true;
    });
    while (!done || int(delays.size()) < edges) {
        timers.processMessages();
        if (done && int(delays.size()) < edges && !timers.processPending())
            break;
    }
    input.join();
    printDelays("hub: report to keyEdge", delays);
}

struct Timing : KeyInputReceiver {
    std::atomic<int64_t> changedUs{0};
    std::atomic<int> edges{0};
    std::vector<int64_t> delays;
    void keyChanged(bool, TimeMs) override
    {
        delays.push_back(monotonicUs() - changedUs.load());
        ++edges;
    }
    void deviceLost(const std::string&) override {}
};

// What merely waking every 2 ms costs on this machine: the floor under the
// gamepad's figure (virtual machines charge much more for it than hardware).
void wakeFloor(double seconds)
{
    std::atomic<bool> stop{false};
    const double cpu0 = processCpuSeconds();
    const int64_t wall0 = monotonicUs();
    std::thread sleeper([&] {
        while (!stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(int(seconds * 1000)));
    stop = true;
    sleeper.join();
    const double cpu = processCpuSeconds() - cpu0;
    const double wall = double(monotonicUs() - wall0) / 1e6;
    std::printf("%-40s %.2f %% of one core\n", "reference: a thread waking every 2 ms", 100.0 * cpu / wall);
}

void joystick(double seconds)
{
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        std::printf("gamepad: SDL unavailable (%s)\n", SDL_GetError());
        return;
    }
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0, 2, 0);
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    JoystickKeyInput input([] { return RealTimerService::monotonicMs(); });
    Timing timing;
    std::string reason;
    if (!pad || !input.open(timing, reason)) {
        std::printf("gamepad: could not open (%s)\n", reason.c_str());
        return;
    }
    // Idle: the input open, nobody keying.
    const double cpu0 = processCpuSeconds();
    const int64_t wall0 = monotonicUs();
    std::this_thread::sleep_for(std::chrono::milliseconds(int(seconds * 1000)));
    const double cpu = processCpuSeconds() - cpu0;
    const double wall = double(monotonicUs() - wall0) / 1e6;
    std::printf("%-40s %.2f %% of one core\n", "gamepad: idle input, processor time", 100.0 * cpu / wall);

    for (int i = 0; i < 200; ++i) {
        const int before = timing.edges;
        timing.changedUs = monotonicUs();
        SDL_JoystickSetVirtualButton(pad, 0, i % 2 == 0 ? SDL_PRESSED : SDL_RELEASED);
        while (timing.edges == before)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    input.close();
    printDelays("gamepad: button to edge", timing.delays);
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    hubDelay(seconds);
    wakeFloor(seconds);
    joystick(seconds);
    return 0;
}
