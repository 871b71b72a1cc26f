#pragma once
// What the benchmarks on a JACK server share: a second client that hears
// the program's output port. It keeps the samples, and for every cycle the
// monotonic time the cycle ran at and the index of its first sample, so
// that the moment each sample was handed to the server can be told.

#include <jack/jack.h>

#include <atomic>
#include <cstddef>
#include <vector>

#include <time.h>

namespace bench {

inline double monotonicMsExact()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

/// JACK's messages, silenced (jack_set_error_function / jack_set_info_function).
inline void quietJack(const char*) {}

class JackEar {
public:
    /// A client named `name` with room for `frames` samples, connected to
    /// the program's port if that is there yet.
    JackEar(const char* name, size_t frames)
        : audio_(frames), cycleMs_(frames / 32 + 1), cycleFrame_(frames / 32 + 1)
    {
        client_ = jack_client_open(name, JackNoStartServer, nullptr);
        if (!client_)
            return;
        in_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, &JackEar::process, this);
        jack_activate(client_);
        connect();
        period_ = jack_get_buffer_size(client_);
    }
    ~JackEar()
    {
        if (client_)
            jack_client_close(client_);
    }
    JackEar(const JackEar&) = delete;
    JackEar& operator=(const JackEar&) = delete;

    /// Connects to the program's port (again, after the program joined
    /// anew), and takes the port's playback latency.
    bool connect()
    {
        const char** ours = jack_get_ports(client_, "^Quillbox", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
        connected_ = ours && ours[0] && jack_connect(client_, ours[0], jack_port_name(in_)) == 0;
        if (ours && ours[0]) {
            jack_latency_range_t range{};
            jack_port_get_latency_range(jack_port_by_name(client_, ours[0]), JackPlaybackLatency, &range);
            playbackMs_ = double(range.max) / 48.0;
        }
        jack_free(ours);
        return connected_;
    }

    bool joined() const { return client_ != nullptr; }
    bool ready() const { return client_ && connected_; }
    jack_nframes_t period() const { return period_; }
    /// The delay from a sample's hand-over to its being played, in ms.
    double playbackMs() const { return playbackMs_; }
    size_t heard() const { return heard_.load(); }
    const std::vector<float>& audio() const { return audio_; }
    /// When sample `f` (fractional) was handed to the server: its cycle's
    /// time plus its place in the cycle.
    double handedOverAtMs(double f) const
    {
        const size_t n = cycles_.load();
        size_t k = 0;
        while (k + 1 < n && double(cycleFrame_[k + 1]) <= f)
            ++k;
        return cycleMs_[k] + (f - double(cycleFrame_[k])) / 48.0;
    }

private:
    static int process(jack_nframes_t frames, void* arg)
    {
        auto* self = static_cast<JackEar*>(arg);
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
    jack_nframes_t period_ = 0;
    double playbackMs_ = 0.0;
    bool connected_ = false;
};

} // namespace bench
