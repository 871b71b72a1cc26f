// Offline render speed: seconds of audio per second of CPU, speaker and FM.
//
// A text is keyed by the real sequencer and tone output in virtual time and
// rendered through the emulated PC, as quillbox-cli render does.

#include "BenchSupport.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace {

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void measure(const char* name, const ToneSettings& settings, int16_t bpm)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "cq cq de dl1abc pse k ";

    OfflineRender r;
    r.engine.fixedHost.toneHz = int16_t(settings.toneHz);

    double t0 = cpuSeconds();
    r.engine.prepareProducer(bpm, settings);
    r.engine.sequencer.KeyText(text);
    double t1 = cpuSeconds();
    std::vector<float> samples = r.sound.renderUntil(r.timers.nowMs() + 300);
    double t2 = cpuSeconds();

    double audioSeconds = double(samples.size()) / kOutputRateHz;
    std::printf("%-22s %7.1f s of audio: keying %.3f s CPU, rendering %.3f s CPU -> %.0f s of audio per CPU second\n",
                name, audioSeconds, t1 - t0, t2 - t1, audioSeconds / (t2 - t0));
}

} // namespace

int main()
{
    measure("speaker 666 Hz", ToneSettings{false, 666, 4, 4, 15, 1}, 130);
    measure("speaker 6600 Hz", ToneSettings{false, 6600, 4, 4, 15, 1}, 130);
    measure("FM 666 Hz, timbre 1", ToneSettings{true, 666, 4, 4, 15, 1}, 130);
    measure("FM 666 Hz, timbre 4", ToneSettings{true, 666, 4, 4, 15, 4}, 130);
    return 0;
}
