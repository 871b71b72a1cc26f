// Send mode's sidetone on a paced device: the JACK server named by
// JACK_DEFAULT_SERVER (bench/sidetone_on_jack.sh starts one on the dummy
// driver at each period size). The program's sound output plays to it with
// immediate writes, as in send mode, and the engine's ToneOn and ToneOff key
// the speaker or the FM voice as the key does. A second client hears the
// output. Each press falls at a seeded random moment; its latency runs from
// just before ToneOn to the first sample of the tone in the cycle that
// carries it (the cycle's start plus the sample's place in it). The device's
// own playback delay after the cycle is the same for every sound and is not
// counted.
//   bench_sidetone_on_jack [presses]        (default 40)

#include "engine/MorseEngine.h"
#include "platform/RealTimerService.h"
#include "platform/audio/EmulatedPc.h"
#include "platform/audio/SoundOutput.h"

#include "JackEar.h"

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <thread>
#include <vector>

#include <time.h>

namespace {

using namespace std::chrono_literals;

struct Figures {
    std::vector<double> latenciesMs;
    size_t missed = 0;
};

Figures measure(bool fm, int presses)
{
    Figures figures;
    std::unique_ptr<SoundOutput> sound = OpenSoundOutput(std::cerr);
    if (!sound->playing())
        return figures;
    RealTimerService timers;
    EmulatedPc pc(timers, *sound, EmulatedPc::kDefaultCardBase);
    MorseEngine engine(timers, pc);
    engine.tone.settleCardAddress({});
    engine.tone.InitSynth();
    engine.tone.ResetAndDetect();
    ToneSettings settings;
    settings.blaster = fm;
    engine.tone.PrepareToneOutput(settings);
    pc.setImmediateWrites(true);

    const double secondsNeeded = 1.0 + presses * 0.4;
    bench::JackEar ear("sidetone-ear", size_t(secondsNeeded * 48000.0));
    if (!ear.ready()) {
        std::printf("  cannot hear the program's port\n");
        return figures;
    }
    std::this_thread::sleep_for(500ms);   // the output settles
    std::mt19937 rng(18);
    std::uniform_int_distribution<int> waitUs(200000, 260000);
    for (int press = 0; press < presses; ++press) {
        std::this_thread::sleep_for(std::chrono::microseconds(waitUs(rng)));
        const size_t from = ear.heard();
        const double downMs = bench::monotonicMsExact();
        engine.tone.ToneOn();
        std::this_thread::sleep_for(60ms);
        engine.tone.ToneOff();
        std::this_thread::sleep_for(40ms);
        const std::vector<float>& audio = ear.audio();
        const size_t to = std::min(ear.heard(), audio.size());
        bool heard = false;
        for (size_t f = from; f < to; ++f)
            if (std::fabs(audio[f]) > 0.01f) {
                const double latency = ear.handedOverAtMs(double(f)) - downMs;
                if (latency >= 0.0) {
                    figures.latenciesMs.push_back(latency);
                    heard = true;
                    break;
                }
            }
        if (!heard)
            ++figures.missed;
    }
    std::printf("  period %u frames, %s\n", unsigned(ear.period()), sound->deviceName().c_str());
    sound->shutDown(2000);
    return figures;
}

void print(const char* name, Figures f)
{
    if (f.latenciesMs.empty()) {
        std::printf("%-8s nothing heard\n", name);
        return;
    }
    std::vector<double>& v = f.latenciesMs;
    std::sort(v.begin(), v.end());
    const double median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
    std::printf("%-8s presses %zu   min %5.2f   median %5.2f   worst %5.2f ms   over 10 ms: %zu   not heard: %zu\n",
                name, v.size(), v.front(), median, v.back(),
                size_t(std::count_if(v.begin(), v.end(), [](double x) { return x > 10.0; })), f.missed);
}

} // namespace

int main(int argc, char** argv)
{
    const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    jack_set_error_function(bench::quietJack);
    jack_set_info_function(bench::quietJack);
    if (jack_client_t* probe = jack_client_open("probe", JackNoStartServer, nullptr))
        jack_client_close(probe);
    else {
        std::printf("no JACK server (JACK_DEFAULT_SERVER=%s): nothing measured\n",
                    std::getenv("JACK_DEFAULT_SERVER") ? std::getenv("JACK_DEFAULT_SERVER") : "default");
        return 0;
    }
    const Figures speaker = measure(false, presses);
    const Figures fm = measure(true, presses);
    print("speaker", speaker);
    print("FM", fm);
    return 0;
}
