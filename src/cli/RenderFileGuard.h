#pragma once
// Ctrl+C and kill during a render: the temporary file of the sound being
// written is removed before the process ends, whichever render writes it
// (a text, or a whole practice run).

#include "platform/audio/AudioStreamWriter.h"

#include <csignal>
#include <cstdint>
#include <optional>
#include <string>

/// While it lives, SIGINT, SIGTERM and SIGHUP (the terminal closed) remove
/// the temporary file it was told of and then end the process as the signal
/// would.
class TemporaryFileGuard {
public:
    TemporaryFileGuard();
    ~TemporaryFileGuard();
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;

    /// The file to remove ("" for none), set with the signals blocked.
    void set(const std::string& path);

private:
    struct sigaction savedInt_ {};
    struct sigaction savedTerm_ {};
    struct sigaction savedHup_ {};
};

/// The tests' stop probe: sends the process the signal asked for when
/// QUILLBOX_RENDER_STOP_AT names `step` (a step of the WAV file, or one of
/// the log's beside it, or "WaitingForReader" while a pipe has no reader yet).
void stopIfAsked(const char* step);

/// How long a render waits for a program to read the pipe it writes into.
inline constexpr int kPipeReaderWaitMs = 3000;

/// Opens `writer` (expecting `expectedFrames`, 0 when not known) with the
/// signals held back until `guard` knows its temporary file, and lets the
/// guard go once the file has its name. A pipe without a reader is waited
/// for up to kPipeReaderWaitMs, then refused. The tests' stop probe
/// (QUILLBOX_RENDER_STOP_AT, QUILLBOX_RENDER_STOP_SIGNAL) is armed here.
/// Returns the error of the open, if any.
std::optional<std::string> openGuarded(AudioStreamWriter& writer, TemporaryFileGuard& guard,
                                       uint64_t expectedFrames = 0);
