// What the sound path costs: one device callback of the real-time core while
// nothing sounds and while a tone is keyed (as a share of one core at 48 kHz),
// and the offline render of a keyed text (seconds of audio per CPU second),
// on the speaker and the FM path.

#include "BenchSupport.h"

#include "platform/audio/RealtimeAudio.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A started program: the synthesiser initialised as at start-up, the stream
// running for a second before the measurement.
struct RealtimeRig {
    FixedClock clock;
    RealtimeAudio core{20.0};
    EmulatedPc pc{clock, core};
    VirtualTimerService timers;
    MorseEngine engine{timers, pc};
    std::vector<float> buf;
    double nowMs = 0.0;
    int frames;

    explicit RealtimeRig(int framesPerCallback, bool fm) : buf(size_t(framesPerCallback)), frames(framesPerCallback)
    {
        engine.tone.settleCardAddress({});
        engine.tone.InitSynth();
        engine.tone.ResetAndDetect();
        engine.prepareProducer(100, ToneSettings{fm, 666, 4, 4, 15, 1});
        run(1000.0);
    }
    void run(double forMs)
    {
        double end = nowMs + forMs;
        while (nowMs < end)
            callback();
    }
    void callback()
    {
        core.renderCallback(buf.data(), frames, nowMs, 10.0, false);
        nowMs += 1000.0 * frames / kOutputRateHz;
    }
};

// Seconds of audio per second of time: a callback path running at N times
// real time costs 100 / N percent of one core.
void setCoreShare(benchmark::State& state, int frames)
{
    state.counters["x_realtime"]
        = benchmark::Counter(double(frames) / kOutputRateHz, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CallbackSilent(benchmark::State& state)
{
    const int frames = int(state.range(0));
    RealtimeRig rig(frames, state.range(1) != 0);
    for (auto _ : state)
        rig.callback();
    setCoreShare(state, frames);
}
BENCHMARK(BM_CallbackSilent)->ArgsProduct({{128, 1024}, {0, 1}})->ArgNames({"frames", "fm"});

void BM_CallbackToneOn(benchmark::State& state)
{
    const int frames = int(state.range(0));
    RealtimeRig rig(frames, state.range(1) != 0);
    rig.clock.now = TimeMs(rig.nowMs);
    rig.engine.tone.ToneOn();
    rig.run(100.0);
    for (auto _ : state)
        rig.callback();
    setCoreShare(state, frames);
}
BENCHMARK(BM_CallbackToneOn)->ArgsProduct({{128, 1024}, {0, 1}})->ArgNames({"frames", "fm"});

// The offline render of 20 repetitions of a QSO text at 100 BpM (20 WpM),
// about six minutes of audio, as quillbox-cli render does it.
void BM_OfflineRender(benchmark::State& state)
{
    const bool fm = state.range(0) != 0;
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "cq cq de dl1abc dl1abc pse k ";
    double audioSeconds = 0.0;
    for (auto _ : state) {
        OfflineRender r;
        r.engine.prepareProducer(100, ToneSettings{fm, 666, 4, 4, 15, 1});
        r.engine.sequencer.KeyText(text);
        std::vector<float> samples = r.sound.renderUntil(r.timers.nowMs() + 300);
        audioSeconds = double(samples.size()) / kOutputRateHz;
        benchmark::DoNotOptimize(samples.data());
    }
    state.counters["audio_s"] = audioSeconds;
    state.counters["x_realtime"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OfflineRender)->Arg(0)->Arg(1)->ArgName("fm")->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
