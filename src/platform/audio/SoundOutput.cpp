#include "platform/audio/SoundOutput.h"

#include "platform/audio/RealtimeAudio.h"

#include <cmath>
#include <ostream>

#ifdef QUILLBOX_WITH_PORTAUDIO
#include <portaudio.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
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

class PortAudioOutput final : public SoundOutput {
public:
    explicit PortAudioOutput(std::string name) : name_(std::move(name)) {}

    ~PortAudioOutput() override
    {
        StderrSilenced quiet;
        if (stream_) {
            Pa_StopStream(stream_);
            Pa_CloseStream(stream_);
        }
        Pa_Terminate();
    }

    void submit(const ChipWrite& write) override { core_->submit(write); }
    bool playing() const override { return true; }
    std::string deviceName() const override { return name_; }
    double latencyMs() const override { return core_->latencyMs(); }
    uint64_t underruns() const override { return core_->underruns(); }
    uint64_t lateWrites() const override { return core_->lateWrites(); }

    // Opens and starts the stream on `params`; false when the device refuses.
    bool open(const PaStreamParameters& params)
    {
        StderrSilenced quiet;
        PaError err = Pa_OpenStream(&stream_, nullptr, &params, kOutputRateHz, kFramesPerBuffer,
                                    paNoFlag, &PortAudioOutput::callback, this);
        if (err != paNoError || !stream_) {
            stream_ = nullptr;
            return false;
        }
        // The callback runs only once the stream is started, so the core can
        // still be made to measure.
        const PaStreamInfo* info = Pa_GetStreamInfo(stream_);
        deviceLatencyMs_ = (info ? info->outputLatency : params.suggestedLatency) * 1000.0;
        // Host APIs report too little (JACK one period): the core measures the
        // lead its callbacks really have and raises the look-ahead from here.
        core_ = std::make_unique<RealtimeAudio>(RealtimeAudio::minLatencyFor(deviceLatencyMs_));
        return Pa_StartStream(stream_) == paNoError;
    }

private:
    // Audio thread.
    static int callback(const void*, void* output, unsigned long frames,
                        const PaStreamCallbackTimeInfo* time, PaStreamCallbackFlags flags, void* user)
    {
        auto* self = static_cast<PortAudioOutput*>(user);
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        double nowMs = double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
        double delayMs = self->deviceLatencyMs_;
        if (time) {
            double reported = (time->outputBufferDacTime - time->currentTime) * 1000.0;
            if (reported > 0.0 && reported < 1000.0)
                delayMs = reported;
        }
        self->core_->renderCallback(static_cast<float*>(output), int(frames), nowMs, delayMs,
                                    (flags & paOutputUnderflow) != 0);
        return paContinue;
    }

    std::string name_;
    PaStream* stream_ = nullptr;
    double deviceLatencyMs_ = 0.0;
    std::unique_ptr<RealtimeAudio> core_;
};

std::unique_ptr<SoundOutput> openPortAudio(std::string& tried)
{
    tried = "the default output device";
    {
        StderrSilenced quiet;
        if (Pa_Initialize() != paNoError)
            return nullptr;
    }
    const PaDeviceInfo* info = nullptr;
    PaDeviceIndex device = Pa_GetDefaultOutputDevice();
    if (device != paNoDevice)
        info = Pa_GetDeviceInfo(device);
    if (!info) {
        StderrSilenced quiet;
        Pa_Terminate();
        return nullptr;
    }
    tried = std::string("\"") + info->name + "\"";

    PaStreamParameters params{};
    params.device = device;
    params.channelCount = 1;
    params.sampleFormat = paFloat32;
    params.suggestedLatency = info->defaultLowOutputLatency;

    // From here on the output object ends the library when it goes.
    auto output = std::make_unique<PortAudioOutput>(info->name);
    if (!output->open(params))
        return nullptr;
    return output;
}

#endif

} // namespace

std::unique_ptr<SoundOutput> OpenSoundOutput(std::ostream& notices)
{
    std::string tried = "none (this build has no audio device support)";
#ifdef QUILLBOX_WITH_PORTAUDIO
    if (auto output = openPortAudio(tried))
        return output;
#endif
    notices << "No audio device found (tried " << tried << "); Quillbox runs without sound.\n";
    return std::make_unique<NullSoundOutput>(tried);
}
