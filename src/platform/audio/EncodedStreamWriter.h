#pragma once
// What the writers of the compressed formats share: the file an encoder
// writes into, block by block as the render goes. The file is a temporary
// beside the target, named as the WAV's are, and renamed to the target only
// when the encoder has finished it and it is on the disk; a target that is
// no regular file (a pipe) is written straight. The encoder itself is the
// subclass's: it is started on the open descriptor, fed the samples, ended
// (writing what it still holds) or dropped.

#include "platform/audio/AudioStreamWriter.h"

#include <cstdint>
#include <optional>
#include <string>

class EncodedStreamWriter : public AudioStreamWriter {
public:
    EncodedStreamWriter(const EncodedStreamWriter&) = delete;
    EncodedStreamWriter& operator=(const EncodedStreamWriter&) = delete;

    /// `expectedFrames` is not needed: the encoders write the length at the end.
    std::optional<std::string> open(uint64_t expectedFrames = 0) final;
    std::optional<std::string> write(const float* samples, size_t count) final;
    std::optional<std::string> complete() final;
    std::optional<std::string> finish() final;
    void abandon() final;

    /// Frames handed to write() (at the render's rate).
    uint64_t framesWritten() const { return frames_; }

protected:
    explicit EncodedStreamWriter(std::string targetPath);
    /// Subclasses call this from their destructor: the encoder is theirs.
    void abandonUnlessFinished();

    const std::string& target() const { return target_; }
    /// Written straight into a target that is no regular file: nothing can
    /// be rewritten after the encoder has passed it.
    bool direct() const { return direct_; }

    /// Nothing when this program can write the format; else the one line
    /// that says it cannot (checked before any file is made).
    virtual std::optional<std::string> refusal() const { return std::nullopt; }
    /// Starts the encoder on `fd`, which stays the base's to close. The
    /// reason of a failure, with the errno in `error` when there is one.
    virtual std::optional<std::string> startEncoder(int fd, int& error) = 0;
    /// Encodes `count` samples; on failure the reason, with the errno in
    /// `error` when there is one.
    virtual std::optional<std::string> encode(const float* samples, size_t count, int& error) = 0;
    /// Ends the encoder: all it holds goes into the file. The reason of a
    /// failure, with the errno in `error` when there is one.
    virtual std::optional<std::string> endEncoder(int& error) = 0;
    /// Lets the encoder go without ending the file (an error, an abandon).
    virtual void dropEncoder() = 0;

private:
    /// Removes the temporary and says why, keeping the cause for lastError().
    std::optional<std::string> failure(const std::string& reason, SaveError::Step step = SaveError::Step::WriteFile,
                                       int error = 0);

    std::string target_;
    int fd_ = -1;
    bool encoding_ = false;
    uint64_t frames_ = 0;
    bool finished_ = false;
    bool completed_ = false;
    bool direct_ = false;
};
