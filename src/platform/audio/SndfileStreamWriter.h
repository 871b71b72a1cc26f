#pragma once
// A render's sound as MP3, Ogg Vorbis, Opus or FLAC (mono, 48 kHz, from
// 16-bit samples, as the WAV has them), encoded block by block through
// libsndfile as the render goes: memory stays the size of one block whatever
// the length. The file is written to a temporary beside the target, named as
// the WAV's are, and renamed to the target only when the encoder has
// finished it and it is on the disk.

#include "platform/audio/AudioStreamWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sf_private_tag;   // libsndfile's SNDFILE

class SndfileStreamWriter final : public AudioStreamWriter {
public:
    /// `title` goes into the file's title tag. `format` is not WAV.
    SndfileStreamWriter(std::string targetPath, AudioFileFormat format, std::string title);
    /// Removes the temporary file unless finish() succeeded.
    ~SndfileStreamWriter() override;
    SndfileStreamWriter(const SndfileStreamWriter&) = delete;
    SndfileStreamWriter& operator=(const SndfileStreamWriter&) = delete;

    /// Nothing when the libsndfile this program runs with can encode
    /// `format`; else the one line that says it cannot.
    static std::optional<std::string> unsupported(AudioFileFormat format);

    /// `expectedFrames` is not needed: the encoder writes the length at the end.
    std::optional<std::string> open(uint64_t expectedFrames = 0) override;
    std::optional<std::string> write(const float* samples, size_t count) override;
    std::optional<std::string> complete() override;
    std::optional<std::string> finish() override;
    void abandon() override;

    uint64_t framesWritten() const { return frames_; }

private:
    /// Removes the temporary and says why, keeping the cause for lastError().
    std::optional<std::string> failure(const std::string& reason, SaveError::Step step = SaveError::Step::WriteFile,
                                       int error = 0);
    /// Closes the encoder (which writes what it still holds) and the file;
    /// the errno of a failure (EIO when the encoder gives none).
    std::optional<std::string> closeFile(int& error);

    std::string target_;
    AudioFileFormat format_;
    std::string title_;
    sf_private_tag* sound_ = nullptr;
    int fd_ = -1;
    uint64_t frames_ = 0;
    bool finished_ = false;
    bool completed_ = false;
    bool direct_ = false;   // writing straight into a target that is no regular file
    std::vector<int16_t> buffer_;
};
