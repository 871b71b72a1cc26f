// The sound output on a real, paced device: a JACK server of its own on the
// dummy driver, started and stopped by the test. A second JACK client listens
// to what the program plays. The server keeps real time, so these tests wait
// for what the server does (with a deadline) instead of driving a clock.

#include "platform/AudioAnalysis.h"

#include "platform/RealTimerService.h"
#include "platform/audio/EmulatedPc.h"
#include "platform/audio/SoundOutput.h"
#include "platform/audio/SpeakerVoice.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <mutex>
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

using namespace audiotest;
using namespace std::chrono_literals;

// The program's clock as the window would see it: the monotonic time now.
class NowClock final : public Clock {
public:
    TimeMs nowMs() const override { return RealTimerService::monotonicMs(); }
    double timeOfDay() const override { return 0.0; }
};

// Waits until `done` holds, looking every 20 ms, for at most `limit`.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

void quiet(const char*) {}

// A JACK server on the dummy driver under a name of its own, so that no
// user's server and no other test is touched.
class JackServer {
public:
    explicit JackServer(std::string name) : name_(std::move(name)) {}
    ~JackServer() { stop(); }

    static bool installed() { return access("/usr/bin/jackd", X_OK) == 0; }

    bool start(int period = 256, int rate = 48000, int playbackPorts = 2)
    {
        std::string nameArg = name_;
        std::string periodArg = std::to_string(period);
        std::string rateArg = std::to_string(rate);
        std::string portsArg = std::to_string(playbackPorts);
        const char* argv[] = {"jackd", "-R", "-n", nameArg.c_str(), "-d", "dummy", "-r", rateArg.c_str(), "-p",
                              periodArg.c_str(), "-P", portsArg.c_str(), nullptr};
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int err = posix_spawn(&pid_, "/usr/bin/jackd", &files, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&files);
        if (err != 0) {
            pid_ = -1;
            return false;
        }
        // Ready once a client can join.
        return waitFor(
            [this] {
                jack_client_t* probe = jack_client_open("probe", JackNoStartServer, nullptr);
                if (probe)
                    jack_client_close(probe);
                return probe != nullptr;
            },
            10s);
    }

    /// Freezes the server (SIGSTOP), as a hung server or a debugger does; resume() lets it go on.
    void pause() { kill(pid_, SIGSTOP); }
    void resume() { kill(pid_, SIGCONT); }

    void stop()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    std::string name_;
    pid_t pid_ = -1;
};

// A second client that hears the program's output port; it keeps the
// first `recordFrames` frames it hears.
class Listener {
public:
    explicit Listener(size_t recordFrames = 0) : recorded_(recordFrames)
    {
        jack_status_t status{};
        client_ = jack_client_open("listener", JackNoStartServer, &status);
        if (!client_) {
            problem_ = "the listener did not join the server (status " + std::to_string(int(status)) + ")";
            return;
        }
        in_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, &Listener::process, this);
        jack_set_xrun_callback(client_, &Listener::onXrun, this);
        if (!in_ || jack_activate(client_) != 0) {
            problem_ = "the listener's port did not start";
            return;
        }
        const char** ours = jack_get_ports(client_, "^Quillbox", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
        if (!ours || !ours[0])
            problem_ = "the server has no output port of the program";
        else if (jack_connect(client_, ours[0], jack_port_name(in_)) != 0)
            problem_ = std::string("the listener could not connect to ") + ours[0];
        else
            connected_ = true;
        jack_free(ours);
    }
    ~Listener()
    {
        if (client_)
            jack_client_close(client_);
    }
    bool connected() const { return connected_; }
    /// Why it is not connected.
    const std::string& problem() const { return problem_; }
    float peak() const { return peak_.load(); }
    size_t framesHeard() const { return heard_.load(); }
    /// Cycles the server missed while this listener was connected.
    int xruns() const { return xruns_.load(); }
    /// What was heard so far (complete once framesHeard() reached the size).
    const std::vector<float>& recorded() const { return recorded_; }

private:
    static int process(jack_nframes_t frames, void* arg)
    {
        auto* self = static_cast<Listener*>(arg);
        const auto* in = static_cast<const float*>(jack_port_get_buffer(self->in_, frames));
        float peak = self->peak_.load();
        size_t heard = self->heard_.load();
        for (jack_nframes_t i = 0; i < frames; ++i, ++heard) {
            peak = std::max(peak, std::abs(in[i]));
            if (heard < self->recorded_.size())
                self->recorded_[heard] = in[i];
        }
        self->peak_.store(peak);
        self->heard_.store(heard);
        return 0;
    }

    static int onXrun(void* arg)
    {
        static_cast<Listener*>(arg)->xruns_.fetch_add(1);
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* in_ = nullptr;
    std::atomic<int> xruns_{0};
    bool connected_ = false;
    std::string problem_;
    std::atomic<float> peak_{0.0f};
    std::vector<float> recorded_;
    std::atomic<size_t> heard_{0};
};

// The supervisor writes its notices from its own thread.
class LockedNotices : public std::stringbuf {
public:
    std::string text()
    {
        std::lock_guard lock(mutex_);
        return str();
    }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        std::lock_guard lock(mutex_);
        return std::stringbuf::xsputn(s, n);
    }
    int_type overflow(int_type c) override
    {
        std::lock_guard lock(mutex_);
        return std::stringbuf::overflow(c);
    }

private:
    std::recursive_mutex mutex_;   // xsputn may call overflow
};

class SoundOutputOnJack : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!JackServer::installed())
            GTEST_SKIP() << "jackd is not installed";
        jack_set_error_function(quiet);
        jack_set_info_function(quiet);
        const std::string name = "quillbox-test-" + std::to_string(getpid());
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        server_ = std::make_unique<JackServer>(name);
        ASSERT_TRUE(server_->start()) << "jackd did not start";
    }

    // A tone of the PC speaker from now on: heard by a listener?
    static ::testing::AssertionResult toneIsHeard(EmulatedPc& pc)
    {
        Listener listener;
        if (!listener.connected())
            return ::testing::AssertionFailure() << listener.problem();
        speakerOn(pc, 1791);
        const bool heard = waitFor([&] { return listener.peak() > 0.5f * SpeakerVoice::kLevel; }, 3s);
        speakerOff(pc);
        if (!heard)
            return ::testing::AssertionFailure() << "no tone within 3 s, peak " << listener.peak();
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<JackServer> server_;
    LockedNotices noticeText_;
    std::ostream notices_{&noticeText_};
    NowClock clock_;
};

TEST_F(SoundOutputOnJack, PlaysToARunningServerAndReportsItsFigures)
{
    std::unique_ptr<SoundOutput> out = OpenSoundOutput(notices_);
    ASSERT_TRUE(out->playing()) << noticeText_.text();
    EXPECT_EQ(noticeText_.text(), "") << "nothing to say while the sound plays";
    EmulatedPc pc(clock_, *out);
    EXPECT_TRUE(toneIsHeard(pc));

    const std::string report = out->report();
    for (const char* line : {"sound device: \"system\"\n", "host API: JACK\n", "sound now: playing\n",
                             "period: 256 frames (5.3 ms)\n", "reported delay: ", "measured delay: ",
                             "look-ahead: ", "late writes: ", "underruns: ", "device lost: 0 times"})
        EXPECT_NE(report.find(line), std::string::npos) << line << " in\n" << report;
    // The look-ahead covers what the callbacks really need, at least a period.
    EXPECT_GE(out->latencyMs(), 5.3);
    EXPECT_TRUE(out->shutDown(1500));
}

TEST_F(SoundOutputOnJack, AServerThatGoesAwayIsLeftAndFollowedWhenItIsBack)
{
    std::unique_ptr<SoundOutput> out = OpenSoundOutput(notices_);
    ASSERT_TRUE(out->playing());
    EmulatedPc pc(clock_, *out);

    server_->stop();
    ASSERT_TRUE(waitFor([&] { return !out->playing(); }, 3s)) << "the vanished server is noticed";
    const std::string gone = "The sound device \"system\" went away; Quillbox goes on without sound and tries it "
                             "again every few seconds.\n";
    EXPECT_TRUE(waitFor([&] { return noticeText_.text() == gone; }, 1s)) << noticeText_.text();
    // The program keeps writing meanwhile: the writes go nowhere.
    speakerOn(pc, 1791);
    speakerOff(pc);

    ASSERT_TRUE(server_->start());
    ASSERT_TRUE(waitFor([&] { return out->playing(); }, 8s)) << "the server is played to again";
    EXPECT_EQ(noticeText_.text(), gone + "The sound device \"system\" is back.\n");
    EXPECT_TRUE(toneIsHeard(pc));
    EXPECT_NE(out->report().find("device lost: 1 times, back 1 times"), std::string::npos) << out->report();
    EXPECT_TRUE(out->shutDown(1500)) << "closes in time";
}

TEST_F(SoundOutputOnJack, AServerThatHungIsPlayedToAgainWhenItGoesOn)
{
    std::unique_ptr<SoundOutput> out = OpenSoundOutput(notices_);
    ASSERT_TRUE(out->playing());
    EmulatedPc pc(clock_, *out);

    // A frozen server gives no callbacks, and closing its client waits for
    // it: the close is given up after its time limit.
    server_->pause();
    const bool noticed = waitFor([&] { return noticeText_.text().find("went away") != std::string::npos; }, 6s);
    server_->resume();
    ASSERT_TRUE(noticed) << noticeText_.text();

    // Once the server goes on, the close that waited for it ends, and the
    // program's own client joins again.
    ASSERT_TRUE(waitFor([&] { return out->playing(); }, 8s)) << noticeText_.text();
    EXPECT_NE(out->report().find("host API: JACK\n"), std::string::npos) << out->report();
    EXPECT_TRUE(toneIsHeard(pc));
    EXPECT_TRUE(out->shutDown(1500)) << "nothing is left hanging";
}

TEST_F(SoundOutputOnJack, ClosingRightAfterTheServerWentAwayEndsInTime)
{
    std::unique_ptr<SoundOutput> out = OpenSoundOutput(notices_);
    ASSERT_TRUE(out->playing());
    server_->stop();
    // Whether or not the loss was noticed yet, the close returns, cleanly.
    EXPECT_TRUE(out->shutDown(1500));
}

TEST_F(SoundOutputOnJack, AServerThatCannotBeUsedIsLeftWithOneLineThatSaysWhy)
{
    struct Case {
        int rate;
        int playbackPorts;
        const char* reason;
    };
    for (const Case& c : {Case{44100, 2, "the JACK server, which runs at 44100 Hz, not 48000 Hz"},
                          Case{48000, 0, "the JACK server, which has no playback ports"}}) {
        server_->stop();
        ASSERT_TRUE(server_->start(1024, c.rate, c.playbackPorts));
        LockedNotices text;
        std::ostream notices(&text);
        std::unique_ptr<SoundOutput> out = OpenSoundOutput(notices);
        EXPECT_FALSE(out->playing()) << c.reason;
        const std::string said = text.text();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(std::string("(tried ") + c.reason), std::string::npos) << said;
        EXPECT_TRUE(out->shutDown(1500));
    }
}

TEST_F(SoundOutputOnJack, EveryMarkAndGapKeepsItsKeyedLengthAtEachPeriodSize)
{
    // Tones and pauses in milliseconds, starting with a tone.
    const std::vector<int> keyed = {60, 60, 180, 60, 60, 180, 180};
    for (int period : {256, 1024, 2048}) {
        server_->stop();
        ASSERT_TRUE(server_->start(period));
        std::unique_ptr<SoundOutput> out = OpenSoundOutput(notices_);
        ASSERT_TRUE(out->playing());
        ManualClock clock;
        EmulatedPc pc(clock, *out);
        // A server that misses a cycle (a busy machine) drops a period from
        // every client: the frames heard then no longer measure time, and
        // such a try tells nothing about the program. It is keyed again.
        std::vector<Mark> marks;
        uint64_t lateWrites = 0;
        bool clean = false;
        for (int attempt = 0; attempt < 5 && !clean; ++attempt) {
            Listener listener(2 * kOutputRateHz);
            ASSERT_TRUE(listener.connected()) << listener.problem();
            const uint64_t underrunsBefore = out->underruns();
            const uint64_t lateBefore = out->lateWrites();
            // A few callbacks first, as the window's start-up gives them: the
            // look-ahead is measured by then.
            ASSERT_TRUE(waitFor([&] { return listener.framesHeard() >= size_t(kOutputRateHz / 2); }, 3s));
            clock.now = RealTimerService::monotonicMs() + 100;
            for (size_t i = 0; i < keyed.size(); ++i) {
                if (i % 2 == 0)
                    speakerOn(pc, 1791);
                else
                    speakerOff(pc);
                clock.now += keyed[i];
            }
            speakerOff(pc);
            ASSERT_TRUE(waitFor([&] { return listener.framesHeard() >= listener.recorded().size(); }, 5s));
            clean = listener.xruns() == 0 && out->underruns() == underrunsBefore;
            marks = findMarks(listener.recorded(), 0.5f * SpeakerVoice::kLevel, 24);
            lateWrites = out->lateWrites() - lateBefore;
        }
        if (!clean)
            GTEST_SKIP() << "the server missed cycles in every try at period " << period
                         << ": this machine is too busy to time a paced device";

        // Late callbacks of a busy machine pull the clock map by fractions of
        // a frame each; a lost, merged or shifted element is off by
        // milliseconds.
        constexpr double kFrameTolerance = 0.5 * kFramesPerMs;
        ASSERT_EQ(marks.size(), 4u) << "period " << period;
        for (size_t m = 0; m < marks.size(); ++m) {
            EXPECT_NEAR(marks[m].endFrame - marks[m].startFrame, keyed[2 * m] * kFramesPerMs, kFrameTolerance)
                << "tone " << m << ", period " << period;
            if (m > 0) {
                EXPECT_NEAR(marks[m].startFrame - marks[m - 1].endFrame, keyed[2 * m - 1] * kFramesPerMs,
                            kFrameTolerance)
                    << "pause before tone " << m << ", period " << period;
            }
        }
        EXPECT_EQ(lateWrites, 0u) << "period " << period;
        EXPECT_TRUE(out->shutDown(1500));
    }
}

} // namespace
