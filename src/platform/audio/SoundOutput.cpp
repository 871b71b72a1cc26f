#include "platform/audio/SoundOutput.h"

#include "platform/audio/ChipStateShadow.h"
#include "platform/audio/RealtimeAudio.h"

#include <cmath>
#include <ostream>

#ifdef QUILLBOX_WITH_PORTAUDIO
#include <portaudio.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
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

// One open stream and the core its callback renders with.
struct OpenStream {
    PaStream* stream = nullptr;
    std::string name;
    std::string hostApi;
    double reportedMs = 0.0;
    std::unique_ptr<RealtimeAudio> core;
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

// Initialises the library and opens the default output device; the library
// is left terminated when nothing opens. `tried` names what was tried.
std::unique_ptr<OpenStream> openDefaultDevice(std::string& tried)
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
    auto open = std::make_unique<OpenStream>();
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

class PortAudioOutput final : public SoundOutput {
public:
    PortAudioOutput(std::unique_ptr<OpenStream> first, std::ostream& notices) : notices_(notices)
    {
        current_ = first.get();
        lastName_ = first->name;
        active_.store(first->core.get());
        streams_.push_back(std::move(first));
        supervisor_ = std::thread([this] { supervise(); });
    }

    ~PortAudioOutput() override { shutDown(kCloseTimeoutMs); }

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

    // Closes a stream and ends the library on a helper thread; false when
    // that did not finish within the timeout (the helper is then left to
    // itself and the library is never touched again).
    bool closeBounded(PaStream* stream)
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::thread closer([stream, done] {
            StderrSilenced quiet;
            if (stream) {
                Pa_AbortStream(stream);
                Pa_CloseStream(stream);
            }
            Pa_Terminate();
            done->store(true);
        });
        for (int waited = 0; waited < kCloseTimeoutMs && !done->load(); waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (done->load()) {
            closer.join();
            return true;
        }
        closer.detach();
        return false;
    }

    // The supervisor thread: watches the stream, closes a dead one, tries
    // again until the device is back; closes at the end.
    void supervise()
    {
        uint64_t lastCallbacks = 0;
        double lastProgressMs = monotonicNowMs();
        double lastTryMs = 0.0;
        bool libraryUsable = true;
        std::unique_lock lock(stateMutex_);
        while (!quit_) {
            wake_.wait_for(lock, std::chrono::milliseconds(250));
            if (quit_)
                break;
            const double now = monotonicNowMs();
            if (current_) {
                uint64_t callbacks = current_->core->callbacks();
                if (callbacks != lastCallbacks) {
                    lastCallbacks = callbacks;
                    lastProgressMs = now;
                    continue;
                }
                if (now - lastProgressMs < kSilentStreamMs)
                    continue;
                // The stream stopped asking for sound: the device or server is gone.
                active_.store(nullptr);
                ++losses_;
                PaStream* dead = current_->stream;
                const std::string name = current_->name;
                current_ = nullptr;
                lock.unlock();
                libraryUsable = closeBounded(dead);
                lock.lock();
                // One line, saying what will happen. Closing a stream whose
                // JACK server is gone waits for ever inside PortAudio; the
                // library can then not be started again in this process.
                if (libraryUsable)
                    notices_ << "The sound device \"" << name
                             << "\" went away; Quillbox goes on without sound and tries it again every few seconds.\n";
                else
                    notices_ << "The sound device \"" << name
                             << "\" went away; Quillbox goes on without sound until it is started again.\n";
                notices_ << std::flush;
                lastTryMs = monotonicNowMs();
                continue;
            }
            if (!libraryUsable || now - lastTryMs < kRetryMs)
                continue;
            lastTryMs = now;
            lock.unlock();
            std::string tried;
            std::unique_ptr<OpenStream> back = openDefaultDevice(tried);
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
        PaStream* stream = current_ ? current_->stream : nullptr;
        bool needClose = current_ != nullptr && libraryUsable;
        current_ = nullptr;
        lock.unlock();
        bool ok = !needClose || closeBounded(stream);
        lock.lock();
        clean_ = ok && libraryUsable;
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
    std::thread supervisor_;
};

std::unique_ptr<SoundOutput> openPortAudio(std::string& tried, std::ostream& notices)
{
    std::unique_ptr<OpenStream> open = openDefaultDevice(tried);
    if (!open)
        return nullptr;
    return std::make_unique<PortAudioOutput>(std::move(open), notices);
}

#endif

} // namespace

std::unique_ptr<SoundOutput> OpenSoundOutput(std::ostream& notices)
{
    std::string tried = "none (this build has no audio device support)";
#ifdef QUILLBOX_WITH_PORTAUDIO
    if (auto output = openPortAudio(tried, notices))
        return output;
#endif
    notices << "No audio device found (tried " << tried << "); Quillbox runs without sound.\n";
    return std::make_unique<NullSoundOutput>(tried);
}
