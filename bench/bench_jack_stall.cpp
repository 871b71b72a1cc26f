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

double monotonicMsExact()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void quiet(const char*) {}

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

// Hears the program's output port; for every cycle it keeps the monotonic
// time at which the cycle ran and the index of its first frame.
class Ear {
public:
    explicit Ear(size_t frames) : audio_(frames), cycleMs_(frames / 64 + 1), cycleFrame_(frames / 64 + 1)
    {
        client_ = jack_client_open("ear", JackNoStartServer, nullptr);
        if (!client_)
            return;
        in_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, &Ear::process, this);
        jack_activate(client_);
        connect();
    }
    ~Ear()
    {
        if (client_)
            jack_client_close(client_);
    }
    /// Connects to the program's port (again, after the program joined anew).
    bool connect()
    {
        const char** ours = jack_get_ports(client_, "^Quillbox", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
        bool ok = ours && ours[0];
        if (ok) {
            jack_connect(client_, ours[0], jack_port_name(in_));
            jack_latency_range_t range{};
            jack_port_get_latency_range(jack_port_by_name(client_, ours[0]), JackPlaybackLatency, &range);
            playbackMs_ = double(range.max) / 48.0;
        }
        jack_free(ours);
        return ok;
    }
    bool joined() const { return client_ != nullptr; }
    size_t heard() const { return heard_.load(); }
    const std::vector<float>& audio() const { return audio_; }
    /// When frame `f` is heard: its cycle's time, plus its place in the
    /// cycle, plus the playback delay of the program's port.
    double heardAtMs(double f) const
    {
        const size_t n = cycles_.load();
        size_t k = 0;
        while (k + 1 < n && double(cycleFrame_[k + 1]) <= f)
            ++k;
        return cycleMs_[k] + (f - double(cycleFrame_[k])) / 48.0 + playbackMs_;
    }

private:
    static int process(jack_nframes_t frames, void* arg)
    {
        auto* self = static_cast<Ear*>(arg);
        const auto* in = static_cast<const float*>(jack_port_get_buffer(self->in_, frames));
        size_t heard = self->heard_.load();
        const size_t c = self->cycles_.load();
        if (c < self->cycleMs_.size()) {
            self->cycleMs_[c] = monotonicMsExact();
            self->cycleFrame_[c] = heard;
            self->cycles_.store(c + 1);
        }
        for (jack_nframes_t i = 0; i < frames && heard < self->audio_.size(); ++i, ++heard)
            self->audio_[heard] = in[i];
        self->heard_.store(heard);
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* in_ = nullptr;
    std::vector<float> audio_;
    std::vector<double> cycleMs_;
    std::vector<size_t> cycleFrame_;
    std::atomic<size_t> cycles_{0};
    std::atomic<size_t> heard_{0};
    double playbackMs_ = 0.0;
};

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
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);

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
            Ear ear(size_t(48 * (12000 + 2 * stallMs + 8000)));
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
            const double endMs = lastEnd < 0 ? NAN : ear.heardAtMs(lastEnd + 1.0);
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
