// The sound output on a JACK server that freezes for a while (SIGSTOP, then
// SIGCONT), as a hung server or a debugger does: is the sound in time again
// afterwards?
//   bench_jack_stall [stall-ms ...]        (default: 300 1000 3000 10000)
// For each stall: a JACK server of its own on the dummy driver (48 kHz,
// 1024-frame periods), the program's sound output playing to it, and a
// second client that hears that output. Tones are keyed for two seconds,
// the server is frozen in the middle of them, tones go on for two seconds
// after it goes on, then a pause of the stall plus 1.5 s, then a short run
// of tones. Printed: the look-ahead after the stall, in the pause and at the
// end, and how long after its tone-off stamp (the run-end mark) the run's
// last tone is heard to end, also less the base look-ahead the output had
// before the stall (where the tone ends when the sound keeps time). Needs
// jackd (Debian package jackd2).

#include "platform/RealTimerService.h"
#include "platform/audio/EmulatedPc.h"
#include "platform/audio/SoundOutput.h"

#include "JackEar.h"

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;

class NowClock final : public Clock {
public:
    TimeMs nowMs() const override { return RealTimerService::monotonicMs(); }
    double timeOfDay() const override { return 0.0; }
};

pid_t startServer(const std::string& name)
{
    const char* argv[] = {"jackd", "-R", "-n", name.c_str(), "-d", "dummy", "-r", "48000", "-p", "1024", nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int err = posix_spawn(&pid, "/usr/bin/jackd", &files, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&files);
    if (err != 0)
        return -1;
    for (int i = 0; i < 200; ++i) {
        if (jack_client_t* probe = jack_client_open("probe", JackNoStartServer, nullptr)) {
            jack_client_close(probe);
            return pid;
        }
        std::this_thread::sleep_for(50ms);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return -1;
}

void speaker(EmulatedPc& pc, bool on)
{
    if (on) {
        pc.out(0x43, 0xB6);
        pc.out(0x42, 0xFF);   // 1791: 666 Hz
        pc.out(0x42, 0x06);
        pc.out(0x61, uint8_t((pc.in(0x61) & 0xFC) | 3));
    } else {
        pc.out(0x61, uint8_t(pc.in(0x61) & 0xFC));
    }
}

/// Keys 60 ms tones with 60 ms gaps for `durationMs`; returns the stamp of
/// the last tone-off.
TimeMs keyTones(EmulatedPc& pc, const Clock& clock, double durationMs)
{
    const auto start = std::chrono::steady_clock::now();
    TimeMs lastOff = 0;
    for (int i = 0; double(i) * 120.0 < durationMs; ++i) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(i * 120));
        speaker(pc, true);
        std::this_thread::sleep_until(start + std::chrono::milliseconds(i * 120 + 60));
        lastOff = clock.nowMs();
        speaker(pc, false);
    }
    return lastOff;
}

std::string reportLine(const SoundOutput& out, const std::string& key)
{
    std::istringstream lines(out.report());
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(key, 0) == 0)
            return line.substr(key.size() + 2);
    return "?";
}

} // namespace

int main(int argc, char** argv)
{
    if (access("/usr/bin/jackd", X_OK) != 0) {
        std::cout << "jackd is not installed (apt-get install jackd2): nothing measured\n";
        return 0;
    }
    std::vector<int> stalls;
    for (int i = 1; i < argc; ++i)
        stalls.push_back(std::atoi(argv[i]));
    if (stalls.empty())
        stalls = {300, 1000, 3000, 10000};
    jack_set_error_function(bench::quietJack);
    jack_set_info_function(bench::quietJack);

    std::printf("%8s  %-32s  %-32s  %-32s  %s\n", "stall", "look-ahead 2 s after the stall",
                "look-ahead in the pause", "look-ahead after the next run",
                "next run's last tone: heard after its tone-off, and beyond the base before the stall");
    for (int stallMs : stalls) {
        const std::string name = "qbstall-" + std::to_string(getpid()) + "-" + std::to_string(stallMs);
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        const pid_t server = startServer(name);
        if (server <= 0) {
            std::cout << "jackd did not start\n";
            return 1;
        }
        std::ostringstream notices;
        NowClock clock;
        {
            std::unique_ptr<SoundOutput> out = OpenSoundOutput(notices);
            EmulatedPc pc(clock, *out);
            bench::JackEar ear("ear", size_t(48 * (12000 + 2 * stallMs + 8000)));
            if (!out->playing() || !ear.joined()) {
                std::cout << "no sound output on the server: " << notices.str();
                kill(server, SIGTERM);
                waitpid(server, nullptr, 0);
                return 1;
            }
            std::this_thread::sleep_for(1500ms);
            const double baseBefore = out->latencyMs();

            std::thread freezer([&] {
                std::this_thread::sleep_for(1000ms);
                kill(server, SIGSTOP);
                std::this_thread::sleep_for(std::chrono::milliseconds(stallMs));
                kill(server, SIGCONT);
            });
            keyTones(pc, clock, 1000.0 + stallMs + 2000.0);
            freezer.join();
            // A program that joined the server anew is heard again.
            for (int i = 0; i < 40 && !out->playing(); ++i)
                std::this_thread::sleep_for(100ms);
            ear.connect();
            const std::string afterStall = reportLine(*out, "look-ahead");
            // A pause long enough for more than a second of it to be heard.
            std::this_thread::sleep_for(std::chrono::milliseconds(stallMs + 1500));
            const std::string inSilence = reportLine(*out, "look-ahead");
            const TimeMs lastOff = keyTones(pc, clock, 2000.0);
            std::this_thread::sleep_for(1500ms);

            // The last tone heard, and when it ended.
            std::vector<float> audio(ear.audio().begin(), ear.audio().begin() + long(ear.heard()));
            double lastEnd = -1.0;
            for (size_t f = audio.size(); f-- > 0;)
                if (std::fabs(audio[f]) > 0.05f) {
                    lastEnd = double(f);
                    break;
                }
            const double endMs = lastEnd < 0 ? NAN : ear.handedOverAtMs(lastEnd + 1.0) + ear.playbackMs();
            const double heardAfterMs = endMs - double(lastOff);
            std::printf("%6d ms  %-32s  %-32s  %-32s  %7.1f ms  %+7.1f ms\n", stallMs, afterStall.c_str(),
                        inSilence.c_str(), reportLine(*out, "look-ahead").c_str(), heardAfterMs,
                        heardAfterMs - baseBefore);
            std::fflush(stdout);
            out->shutDown(1500);
        }
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
    return 0;
}
