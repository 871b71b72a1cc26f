#include "cli/RenderFileGuard.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// The temporary file of the render in progress. A signal handler can only
// reach what is global; the path is written with the signals blocked, so the
// handler never sees half of it.
char gTemporaryPath[PATH_MAX] = {};

void removeTemporaryAndDie(int signal)
{
    if (gTemporaryPath[0] != '\0')
        ::unlink(gTemporaryPath);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

sigset_t renderSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

const char* stepName(RenderFileStep step)
{
    switch (step) {
    case RenderFileStep::TemporaryCreated: return "TemporaryCreated";
    case RenderFileStep::FirstBlockWritten: return "FirstBlockWritten";
    case RenderFileStep::AllWritten: return "AllWritten";
    case RenderFileStep::Synced: return "Synced";
    case RenderFileStep::Renamed: return "Renamed";
    }
    return "";
}

} // namespace

TemporaryFileGuard::TemporaryFileGuard()
{
    struct sigaction action {};
    action.sa_handler = removeTemporaryAndDie;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &savedInt_);
    sigaction(SIGTERM, &action, &savedTerm_);
    sigaction(SIGHUP, &action, &savedHup_);
}

TemporaryFileGuard::~TemporaryFileGuard()
{
    set({});
    sigaction(SIGINT, &savedInt_, nullptr);
    sigaction(SIGTERM, &savedTerm_, nullptr);
    sigaction(SIGHUP, &savedHup_, nullptr);
}

void TemporaryFileGuard::set(const std::string& path)
{
    const sigset_t block = renderSignals();
    sigset_t old;
    sigprocmask(SIG_BLOCK, &block, &old);
    std::strncpy(gTemporaryPath, path.c_str(), sizeof gTemporaryPath - 1);
    gTemporaryPath[sizeof gTemporaryPath - 1] = '\0';
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

void stopIfAsked(const char* step)
{
    // QUILLBOX_RENDER_STOP_AT=<step> (tests): the render sends itself
    // SIGTERM, or the signal named by QUILLBOX_RENDER_STOP_SIGNAL (INT, TERM,
    // HUP, KILL), at that step of its files.
    const char* at = std::getenv("QUILLBOX_RENDER_STOP_AT");
    if (!at || std::strcmp(at, step) != 0)
        return;
    const char* name = std::getenv("QUILLBOX_RENDER_STOP_SIGNAL");
    const std::pair<const char*, int> known[] = {{"INT", SIGINT}, {"HUP", SIGHUP}, {"KILL", SIGKILL}};
    int signal = SIGTERM;
    for (const auto& [signalName, number] : known)
        if (name && std::strcmp(name, signalName) == 0)
            signal = number;
    std::raise(signal);
}

std::optional<std::string> openGuarded(AudioStreamWriter& writer, TemporaryFileGuard& guard, uint64_t expectedFrames)
{
    writer.setProbe([&guard](RenderFileStep step) {
        if (step == RenderFileStep::Renamed)
            guard.set({});   // the file is the user's now
        stopIfAsked(stepName(step));
    });
    // A pipe is opened without waiting, so that the wait for its reader
    // below hears Ctrl+C and ends. Signals stay blocked from the creation of
    // the file until its name is known to the handler.
    writer.setRefuseFifoWithoutReader(true);
    auto open = [&] {
        const sigset_t block = renderSignals();
        sigset_t old;
        sigprocmask(SIG_BLOCK, &block, &old);
        std::optional<std::string> error = writer.open(expectedFrames);
        if (!error)
            guard.set(writer.temporaryPath());
        sigprocmask(SIG_SETMASK, &old, nullptr);
        return error;
    };
    std::optional<std::string> error = open();
    // A pipe whose reader was started together with the render may not be
    // open yet: it is given a few seconds, with Ctrl+C and kill heard.
    for (int waitedMs = 0; error && writer.pipeHadNoReader() && waitedMs < kPipeReaderWaitMs;
         waitedMs += 20) {
        stopIfAsked("WaitingForReader");
        ::usleep(20 * 1000);
        error = open();
    }
    return error;
}
