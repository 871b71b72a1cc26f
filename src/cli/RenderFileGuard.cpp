#include "cli/RenderFileGuard.h"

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

// QUILLBOX_RENDER_STOP_AT=<step> (tests): the render sends itself SIGTERM, or
// the signal named by QUILLBOX_RENDER_STOP_SIGNAL (INT, TERM, HUP), at that step of
// its file.
std::optional<RenderFileStep> stopStepFromEnvironment()
{
    const char* at = std::getenv("QUILLBOX_RENDER_STOP_AT");
    if (!at)
        return std::nullopt;
    const std::pair<const char*, RenderFileStep> steps[] = {
        {"TemporaryCreated", RenderFileStep::TemporaryCreated},
        {"FirstBlockWritten", RenderFileStep::FirstBlockWritten},
        {"AllWritten", RenderFileStep::AllWritten},
        {"Synced", RenderFileStep::Synced},
        {"Renamed", RenderFileStep::Renamed},
    };
    for (const auto& [name, step] : steps)
        if (std::strcmp(at, name) == 0)
            return step;
    return std::nullopt;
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

std::optional<std::string> openGuarded(WavStreamWriter& writer, TemporaryFileGuard& guard, uint64_t expectedFrames)
{
    const std::optional<RenderFileStep> stopAt = stopStepFromEnvironment();
    const char* stopSignal = std::getenv("QUILLBOX_RENDER_STOP_SIGNAL");
    const int signalToSend = !stopSignal                       ? SIGTERM
                             : std::strcmp(stopSignal, "INT") == 0 ? SIGINT
                             : std::strcmp(stopSignal, "HUP") == 0 ? SIGHUP
                                                                   : SIGTERM;
    writer.setProbe([&guard, stopAt, signalToSend](RenderFileStep step) {
        if (step == RenderFileStep::Renamed)
            guard.set({});   // the file is the user's now
        if (stopAt && *stopAt == step)
            std::raise(signalToSend);
    });
    // Signals stay blocked from the creation of the file until its name is
    // known to the handler.
    const sigset_t block = renderSignals();
    sigset_t old;
    sigprocmask(SIG_BLOCK, &block, &old);
    std::optional<std::string> error = writer.open(expectedFrames);
    if (!error)
        guard.set(writer.temporaryPath());
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return error;
}
