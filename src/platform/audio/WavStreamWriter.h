#pragma once
// A WAV file (16-bit PCM, mono, 48 kHz) written block by block, as a long
// render goes: memory stays the size of one block whatever the length.
//
// The samples go to a temporary file beside the target, created exclusively
// under a unique name (".<name>.render-XXXXXX"), so it never meets a file of
// the user's. Only when every byte is on the disk is it renamed to the
// target: the file appears complete or not at all. A render that would pass
// the 4 GB the format's 32-bit sizes can describe is refused.

#include "platform/AtomicFile.h"
#include "platform/audio/AudioStreamWriter.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class WavStreamWriter final : public AudioStreamWriter {
public:
    /// The most sample bytes a WAV file can hold: its RIFF size (36 bytes of
    /// header plus the data) must fit in 32 bits; whole frames only.
    static constexpr uint64_t kMaxDataBytes = (0xFFFFFFFFull - 36) & ~uint64_t(1);

    /// `maxDataBytes` below the format's own limit is for tests.
    explicit WavStreamWriter(std::string targetPath, uint64_t maxDataBytes = kMaxDataBytes);
    /// Removes the temporary file unless finish() succeeded.
    ~WavStreamWriter() override;
    WavStreamWriter(const WavStreamWriter&) = delete;
    WavStreamWriter& operator=(const WavStreamWriter&) = delete;

    /// Whether `frames` frames fit into one WAV file.
    static bool fits(uint64_t frames, uint64_t maxDataBytes = kMaxDataBytes) { return frames * 2 <= maxDataBytes; }

    /// Creates the temporary file; `expectedFrames`, when known, goes into the
    /// header at once. A target that exists and is not a regular file (a
    /// pipe, /dev/null) is written straight, never replaced; its header must
    /// then be right from the start. An error text (naming the file) on failure.
    std::optional<std::string> open(uint64_t expectedFrames = 0) override;
    /// Appends samples (full scale ±1.0, clipped beyond).
    std::optional<std::string> write(const float* samples, size_t count) override;
    /// Fills in the sizes, syncs and closes the temporary: every step of
    /// finish() but the rename, for a file that takes its name together with
    /// another one.
    std::optional<std::string> complete() override;
    /// Completes the file (unless complete() did) and renames it to the target.
    std::optional<std::string> finish() override;
    /// Removes the temporary file (after an error).
    void abandon() override;

    uint64_t framesWritten() const { return dataBytes_ / 2; }

private:
    std::optional<std::string> failure(int error, SaveError::Step step = SaveError::Step::WriteFile);
    std::optional<std::string> cannot(SaveError::Step step, int error);
    /// The header for the expected length, written at the start of the file.
    std::optional<std::string> writeFirstHeader(uint64_t expectedFrames);
    std::string target_;
    uint64_t maxDataBytes_;
    std::FILE* file_ = nullptr;
    uint64_t dataBytes_ = 0;
    bool finished_ = false;
    bool completed_ = false;      // sizes in, synced and closed; not yet renamed
    bool direct_ = false;         // writing straight into a target that is no regular file
    std::vector<int16_t> buffer_;
};
