#include "platform/audio/SoundOutput.h"

#include "platform/audio/ChipStateShadow.h"
#include "platform/audio/RealtimeAudio.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#ifdef QUILLBOX_WITH_PORTAUDIO
#include <portaudio.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#ifdef QUILLBOX_WITH_JACK
#include <jack/jack.h>
#endif

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>
#endif

namespace {

#ifdef QUILLBOX_WITH_PORTAUDIO

// PortAudio and ALSA report every device they probe on standard error. The
// program has one thing to say about a missing device, so while the library
// starts, probes and stops, standard error goes to /dev/null.
class StderrSilenced {
public:
    StderrSilenced()
    {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && devNull >= 0)
            dup2(devNull, STDERR_FILENO);
        if (devNull >= 0)
            close(devNull);
    }
    ~StderrSilenced()
    {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    StderrSilenced(const StderrSilenced&) = delete;
    StderrSilenced& operator=(const StderrSilenced&) = delete;

private:
    int saved_ = -1;
};

// The device's own period: PortAudio then calls once per period of the host
// (JACK's, ALSA's), instead of splitting it into bursts of small buffers
// whose timing says little.
constexpr unsigned long kFramesPerBuffer = paFramesPerBufferUnspecified;

double monotonicNowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// A stream that stops asking for buffers this long is taken as gone.
constexpr double kSilentStreamMs = 1500.0;
// How often a vanished device is tried again.
constexpr double kRetryMs = 3000.0;
// How long a close of a dead stream may take before it is given up.
constexpr int kCloseTimeoutMs = 1500;

// One open stream, of whichever library, and the core its callback renders
// with. The object stays alive until the output is destroyed, since a
// stream that did not close in time may still call back into its core.
struct OpenStream {
    enum class Library { PortAudio, Jack };
    explicit OpenStream(Library l) : library(l) {}
    virtual ~OpenStream() = default;
    const Library library;
    std::string name;
    std::string hostApi;
    double reportedMs = 0.0;
    std::unique_ptr<RealtimeAudio> core;
    /// The library said its server is gone (faster than noticing silence).
    virtual bool gone() const { return false; }
    /// What stops and closes the stream and releases the library. It may
    /// block for ever (the caller runs it on a helper thread with a time
    /// limit), so it holds only the library's handles, never this object.
    virtual std::function<void()> closer() = 0;
};

// Audio thread.
int paCallback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* time,
               PaStreamCallbackFlags flags, void* user)
{
    auto* open = static_cast<OpenStream*>(user);
    double nowMs = monotonicNowMs();
    double delayMs = open->reportedMs;
    if (time) {
        double reported = (time->outputBufferDacTime - time->currentTime) * 1000.0;
        if (reported > 0.0 && reported < 1000.0)
            delayMs = reported;
    }
    open->core->renderCallback(static_cast<float*>(output), int(frames), nowMs, delayMs,
                               (flags & paOutputUnderflow) != 0);
    return paContinue;
}

struct PortAudioStream final : OpenStream {
    PortAudioStream() : OpenStream(Library::PortAudio) {}
    PaStream* stream = nullptr;
    std::function<void()> closer() override
    {
        return [stream = stream] {
            StderrSilenced quiet;
            if (stream) {
                Pa_AbortStream(stream);
                Pa_CloseStream(stream);
            }
            Pa_Terminate();
        };
    }
};

// Initialises the library and opens the default output device; the library
// is left terminated when nothing opens. `tried` names what was tried.
std::unique_ptr<OpenStream> openPortAudioDevice(std::string& tried)
{
    StderrSilenced quiet;
    if (Pa_Initialize() != paNoError) {
        tried = "the default output device";
        return nullptr;
    }
    PaDeviceIndex device = Pa_GetDefaultOutputDevice();
    const PaDeviceInfo* info = device != paNoDevice ? Pa_GetDeviceInfo(device) : nullptr;
    if (!info) {
        tried = "the default output device";
        Pa_Terminate();
        return nullptr;
    }
    tried = std::string("\"") + info->name + "\"";
    auto open = std::make_unique<PortAudioStream>();
    open->name = info->name;
    if (const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi))
        open->hostApi = api->name;
    PaStreamParameters params{};
    params.device = device;
    params.channelCount = 1;
    params.sampleFormat = paFloat32;
    params.suggestedLatency = info->defaultLowOutputLatency;
    PaError err = Pa_OpenStream(&open->stream, nullptr, &params, kOutputRateHz, kFramesPerBuffer, paNoFlag,
                                &paCallback, open.get());
    if (err != paNoError || !open->stream) {
        Pa_Terminate();
        return nullptr;
    }
    // The callback runs only once the stream is started, so the core can
    // still be made to measure. Host APIs report too little (JACK one
    // period): the core measures the lead its callbacks really have and
    // raises the look-ahead from here.
    const PaStreamInfo* streamInfo = Pa_GetStreamInfo(open->stream);
    open->reportedMs = (streamInfo ? streamInfo->outputLatency : params.suggestedLatency) * 1000.0;
    open->core = std::make_unique<RealtimeAudio>(RealtimeAudio::minLatencyFor(open->reportedMs));
    if (Pa_StartStream(open->stream) != paNoError) {
        Pa_CloseStream(open->stream);
        Pa_Terminate();
        return nullptr;
    }
    return open;
}

#ifdef QUILLBOX_WITH_JACK
// A running JACK server is played to directly, not through PortAudio's JACK
// host API: PortAudio waits for ever when it stops a stream whose server has
// gone, and cannot be started again in the same process, so the sound could
// never come back. A JACK client of our own is told when its server goes,
// closes at once and is opened anew when the server is back.

void jackSaysNothing(const char*) {}

struct JackStream final : OpenStream {
    JackStream() : OpenStream(Library::Jack) {}
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    std::atomic<bool> serverGone{false};
    std::atomic<bool> xrun{false};
    // The delay taken while the port reports none yet (before it is
    // connected); set before the callbacks start and never changed.
    double periodMs = 0.0;

    bool gone() const override { return serverGone.load(); }
    std::function<void()> closer() override
    {
        return [client = client] {
            if (client) {
                jack_deactivate(client);
                jack_client_close(client);
            }
        };
    }

    // Audio thread (JACK's process thread).
    static int process(jack_nframes_t frames, void* arg)
    {
        auto* self = static_cast<JackStream*>(arg);
        auto* out = static_cast<float*>(jack_port_get_buffer(self->port, frames));
        jack_latency_range_t range{};
        jack_port_get_latency_range(self->port, JackPlaybackLatency, &range);
        const double delayMs = range.max > 0 ? double(range.max) / double(kFramesPerMs) : self->periodMs;
        // The cycle's start, not the moment this thread woke: JACK's own
        // smoothed estimate is free of the wake-up jitter, which would
        // otherwise move the sound. JACK keeps another clock than ours, so
        // only the time since that start is taken from it. After the server
        // was frozen that estimate swings for seconds, by up to the freeze
        // either way: a start further back than half a period (5 ms at most;
        // the callback normally runs within a fraction of a millisecond of
        // it) is not this cycle's, and the time of the wake-up is the better
        // one then.
        double nowMs = monotonicNowMs();
        jack_nframes_t cycleFrames = 0;
        jack_time_t cycleUs = 0, nextUs = 0;
        float periodUs = 0.0f;
        if (jack_get_cycle_times(self->client, &cycleFrames, &cycleUs, &nextUs, &periodUs) == 0 && periodUs > 0.0f) {
            const double sinceStartMs = (double(jack_get_time()) - (double(nextUs) - double(periodUs))) / 1000.0;
            if (sinceStartMs >= 0.0 && sinceStartMs < std::min(0.5 * double(frames) / double(kFramesPerMs), 5.0))
                nowMs -= sinceStartMs;
        }
        self->core->renderCallback(out, int(frames), nowMs, delayMs, self->xrun.exchange(false));
        return 0;
    }
    static int onXrun(void* arg)
    {
        static_cast<JackStream*>(arg)->xrun.store(true);
        return 0;
    }
    static void onShutdown(void* arg) { static_cast<JackStream*>(arg)->serverGone.store(true); }
};

// Connects to a JACK server that is already running (never starts one).
// Null when there is none, or it does not run at the program's rate.
std::unique_ptr<OpenStream> openJackServer(std::string& tried)
{
    jack_set_error_function(jackSaysNothing);
    jack_set_info_function(jackSaysNothing);
    jack_status_t status{};
    jack_client_t* client = jack_client_open("Quillbox", JackNoStartServer, &status);
    if (!client)
        return nullptr;
    tried = "the JACK server";
    auto open = std::make_unique<JackStream>();
    open->client = client;
    open->hostApi = "JACK";
    auto fail = [&open] {
        jack_client_close(open->client);
        return nullptr;
    };
    if (const jack_nframes_t rate = jack_get_sample_rate(client); rate != jack_nframes_t(kOutputRateHz)) {
        // Said in the one line, since nothing else tells a JACK user why
        // their server stays silent.
        tried = "the JACK server, which runs at " + std::to_string(rate) + " Hz, not "
                + std::to_string(kOutputRateHz) + " Hz";
        return fail();
    }
    open->port = jack_port_register(client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput | JackPortIsTerminal, 0);
    if (!open->port)
        return fail();
    const char** speakers
        = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
    if (!speakers || !speakers[0]) {
        jack_free(speakers);
        tried = "the JACK server, which has no playback ports";
        return fail();
    }
    // The device is named by the client that owns the speakers ("system").
    const std::string first = speakers[0];
    open->name = first.substr(0, first.find(':'));
    tried = "\"" + open->name + "\" (JACK)";
    open->periodMs = double(jack_get_buffer_size(client)) / double(kFramesPerMs);
    open->reportedMs = open->periodMs;
    open->core = std::make_unique<RealtimeAudio>(RealtimeAudio::minLatencyFor(open->reportedMs));
    jack_set_process_callback(client, &JackStream::process, open.get());
    jack_set_xrun_callback(client, &JackStream::onXrun, open.get());
    jack_on_shutdown(client, &JackStream::onShutdown, open.get());
    if (jack_activate(client) != 0) {
        jack_free(speakers);
        return fail();
    }
    // One voice, heard on both sides.
    int connected = 0;
    for (int i = 0; speakers[i] && i < 2; ++i)
        connected += jack_connect(client, jack_port_name(open->port), speakers[i]) == 0 ? 1 : 0;
    jack_free(speakers);
    if (connected == 0) {
        jack_deactivate(client);
        return fail();
    }
    jack_latency_range_t range{};
    jack_port_get_latency_range(open->port, JackPlaybackLatency, &range);
    if (range.max > 0)
        open->reportedMs = double(range.max) / double(kFramesPerMs);
    return open;
}
#endif

// A running JACK server first (a JACK user wants it, and PortAudio's own
// JACK client could never come back), then PortAudio's default device unless
// a close of it once hung (see DeviceOutput::closeHung).
std::unique_ptr<OpenStream> openDefaultDevice(std::string& tried, bool portAudioUsable)
{
    std::string triedJack;
#ifdef QUILLBOX_WITH_JACK
    if (auto open = openJackServer(triedJack)) {
        tried = triedJack;
        return open;
    }
#endif
    tried = triedJack;
    if (!portAudioUsable)
        return nullptr;
    std::string triedPortAudio;
    std::unique_ptr<OpenStream> open = openPortAudioDevice(triedPortAudio);
    // A JACK server that was reached but not used is named first.
    tried = open || triedJack.empty() ? triedPortAudio : triedJack + ", then " + triedPortAudio;
    return open;
}

class DeviceOutput final : public SoundOutput {
public:
    DeviceOutput(std::unique_ptr<OpenStream> first, std::ostream& notices) : notices_(notices)
    {
        current_ = first.get();
        lastName_ = first->name;
        active_.store(first->core.get());
        streams_.push_back(std::move(first));
        supervisor_ = std::thread([this] { supervise(); });
    }

    ~DeviceOutput() override { shutDown(kCloseTimeoutMs); }

    // GUI thread.
    void submit(const ChipWrite& write) override
    {
        std::lock_guard lock(submitMutex_);
        shadow_.record(write);
        if (RealtimeAudio* core = active_.load(std::memory_order_acquire))
            core->submit(write);
    }
    bool playing() const override { return active_.load() != nullptr; }
    std::string deviceName() const override
    {
        std::lock_guard lock(stateMutex_);
        return lastName_;
    }
    double latencyMs() const override { return withCore([](const RealtimeAudio& c) { return c.latencyMs(); }); }
    uint64_t underruns() const override
    {
        return withCore([](const RealtimeAudio& c) { return double(c.underruns()); });
    }
    uint64_t lateWrites() const override
    {
        return withCore([](const RealtimeAudio& c) { return double(c.lateWrites()); });
    }

    std::string report() const override
    {
        std::lock_guard lock(stateMutex_);
        std::string r;
        auto line = [&r](const std::string& name, const std::string& value) { r += name + ": " + value + "\n"; };
        auto ms = [](double v) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.1f ms", v);
            return std::string(buf);
        };
        const OpenStream* s = streams_.empty() ? nullptr : streams_.back().get();
        line("sound device", s ? "\"" + s->name + "\"" : "none");
        line("host API", s ? s->hostApi : "-");
        line("sound now", active_.load() ? "playing" : "without sound (the device went away)");
        if (s) {
            const RealtimeAudio& c = *s->core;
            line("period", std::to_string(c.framesPerCallback()) + " frames ("
                               + ms(1000.0 * c.framesPerCallback() / kOutputRateHz) + ")");
            line("reported delay", ms(s->reportedMs));
            line("measured delay", ms(c.measuredLeadMs()) + " (callback to the last frame it renders heard)");
            line("look-ahead", ms(c.lookaheadInUseMs()) + " in use, base " + ms(c.latencyMs()));
            line("late writes", std::to_string(c.lateWrites()));
            line("underruns", std::to_string(c.underruns()));
            line("dropped writes", std::to_string(c.droppedWrites()));
            line("callbacks", std::to_string(c.callbacks()));
            line("clock map jumps", std::to_string(c.mapResets()));
        }
        line("device lost", std::to_string(losses_) + " times, back " + std::to_string(returns_) + " times");
        return r;
    }

    bool shutDown(int timeoutMs) override
    {
        {
            std::lock_guard lock(stateMutex_);
            if (shutDown_)
                return clean_;
            shutDown_ = true;
            quit_ = true;
        }
        wake_.notify_all();
        // The supervisor closes the stream on its way out; wait for it, but
        // not for ever.
        std::unique_lock lock(stateMutex_);
        bool done = finishedCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return finished_; });
        lock.unlock();
        if (done) {
            supervisor_.join();
        } else {
            supervisor_.detach();
            clean_ = false;
        }
        return clean_;
    }

private:
    template <typename F>
    double withCore(F f) const
    {
        std::lock_guard lock(stateMutex_);
        return streams_.empty() ? 0.0 : f(*streams_.back()->core);
    }

    // Closes a stream and releases its library on a helper thread. Null
    // when that finished within the timeout; else the helper is left to
    // itself and what is returned turns true if it ever finishes.
    static std::shared_ptr<std::atomic<bool>> closeBounded(std::function<void()> close)
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::thread closer([close = std::move(close), done] {
            close();
            done->store(true);
        });
        for (int waited = 0; waited < kCloseTimeoutMs && !done->load(); waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (done->load()) {
            closer.join();
            return nullptr;
        }
        closer.detach();
        return done;
    }

    // A close that did not finish in time. PortAudio is never touched again
    // in this process. A JACK client's close waits for a server that hangs
    // (stopped, frozen) and ends when the server goes on; until then nothing
    // is tried, since anything else would only reach the same server (or
    // PortAudio's own JACK client, which could never come back).
    void closeHung(const OpenStream& stream, std::shared_ptr<std::atomic<bool>> pending)
    {
        if (stream.library == OpenStream::Library::Jack)
            jackClosing_ = std::move(pending);
        else
            portAudioUsable_ = false;
    }
    // True while a JACK client's close still waits for its server.
    bool jackStillClosing()
    {
        if (jackClosing_ && jackClosing_->load())
            jackClosing_.reset();
        return jackClosing_ != nullptr;
    }

    // The supervisor thread: watches the stream, closes a dead one, tries
    // again until the device is back; closes at the end.
    void supervise()
    {
        uint64_t lastCallbacks = 0;
        double lastProgressMs = monotonicNowMs();
        double lastTryMs = 0.0;
        std::unique_lock lock(stateMutex_);
        while (!quit_) {
            wake_.wait_for(lock, std::chrono::milliseconds(250));
            if (quit_)
                break;
            const double now = monotonicNowMs();
            if (current_) {
                uint64_t callbacks = current_->core->callbacks();
                if (!current_->gone()) {
                    if (callbacks != lastCallbacks) {
                        lastCallbacks = callbacks;
                        lastProgressMs = now;
                        continue;
                    }
                    if (now - lastProgressMs < kSilentStreamMs)
                        continue;
                }
                // The stream stopped asking for sound, or its server said
                // goodbye: the device or server is gone.
                active_.store(nullptr);
                ++losses_;
                OpenStream* dead = current_;
                current_ = nullptr;
                lock.unlock();
                std::shared_ptr<std::atomic<bool>> pending = closeBounded(dead->closer());
                lock.lock();
                if (pending)
                    closeHung(*dead, std::move(pending));
                // One line, saying what will happen: a JACK server is always
                // tried again, whatever became of PortAudio.
                notices_ << "The sound device \"" << dead->name
                         << "\" went away; Quillbox goes on without sound and tries it again every few seconds.\n"
                         << std::flush;
                lastTryMs = monotonicNowMs();
                continue;
            }
            if (jackStillClosing() || now - lastTryMs < kRetryMs)
                continue;
            lastTryMs = now;
            const bool portAudioUsable = portAudioUsable_;
            lock.unlock();
            std::string tried;
            std::unique_ptr<OpenStream> back = openDefaultDevice(tried, portAudioUsable);
            lock.lock();
            if (!back)
                continue;
            {
                // The fresh renderer learns what the chips were last told
                // before the program's next write reaches it.
                std::lock_guard submitLock(submitMutex_);
                shadow_.replay(*back->core, TimeMs(monotonicNowMs()));
                active_.store(back->core.get(), std::memory_order_release);
            }
            ++returns_;
            lastName_ = back->name;
            notices_ << "The sound device \"" << back->name << "\" is back.\n" << std::flush;
            current_ = back.get();
            lastCallbacks = 0;
            lastProgressMs = monotonicNowMs();
            streams_.push_back(std::move(back));
        }
        active_.store(nullptr);
        OpenStream* last = current_;
        current_ = nullptr;
        lock.unlock();
        std::shared_ptr<std::atomic<bool>> pending = last ? closeBounded(last->closer()) : nullptr;
        lock.lock();
        if (pending)
            closeHung(*last, std::move(pending));
        clean_ = !jackStillClosing() && portAudioUsable_;
        finished_ = true;
        finishedCv_.notify_all();
    }

    std::ostream& notices_;
    std::mutex submitMutex_;            // the GUI thread's writes; the replay of a new core
    ChipStateShadow shadow_;
    std::atomic<RealtimeAudio*> active_{nullptr};

    mutable std::mutex stateMutex_;
    std::condition_variable wake_;
    std::condition_variable finishedCv_;
    std::vector<std::unique_ptr<OpenStream>> streams_;   // every stream opened; kept till the end
    OpenStream* current_ = nullptr;     // supervisor: the stream that plays, if any
    std::string lastName_;
    uint64_t losses_ = 0;
    uint64_t returns_ = 0;
    bool quit_ = false;
    bool shutDown_ = false;
    bool finished_ = false;
    bool clean_ = true;
    bool portAudioUsable_ = true;       // false once a close of it hung
    std::shared_ptr<std::atomic<bool>> jackClosing_;   // a JACK close that outlived its time limit
    std::thread supervisor_;
};

std::unique_ptr<SoundOutput> openDevice(std::string& tried, std::ostream& notices)
{
    std::unique_ptr<OpenStream> open = openDefaultDevice(tried, true);
    if (!open)
        return nullptr;
    return std::make_unique<DeviceOutput>(std::move(open), notices);
}

#endif

} // namespace

std::unique_ptr<SoundOutput> OpenSoundOutput(std::ostream& notices)
{
    std::string tried = "none (this build has no audio device support)";
#ifdef QUILLBOX_WITH_PORTAUDIO
    if (auto output = openDevice(tried, notices))
        return output;
#endif
    notices << "No audio device found (tried " << tried << "); Quillbox runs without sound.\n";
    return std::make_unique<NullSoundOutput>(tried);
}
