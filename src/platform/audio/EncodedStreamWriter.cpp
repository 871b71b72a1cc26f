/*
 * Takes a render through open, one write per block, complete and finish into an encoded file. The
 * open step sets fd_ and encoding_ and complete gives them up, so a write outside that span is
 * refused with a message. System and encoder errors go through failure, which cleans up by way of
 * abandon and keeps the cause in lastError_.
 */
#include "platform/audio/EncodedStreamWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

EncodedStreamWriter::EncodedStreamWriter(std::string targetPath) : target_(std::move(targetPath)) {}

void EncodedStreamWriter::abandonUnlessFinished()
{
    if (!finished_)
        abandon();
}

std::optional<std::string> EncodedStreamWriter::failure(const std::string& reason, SaveError::Step step, int error)
{
    // The error code came in by value, so calls made during this cleanup may change errno without
    // altering the recorded cause.
    abandon();
    lastError_ = SaveError{step, error != 0 ? error : EIO};
    return "cannot write " + target_ + ": " + reason;
}

std::optional<std::string> EncodedStreamWriter::open(uint64_t)
{
    if (std::optional<std::string> refused = refusal())
        return refused;
    if (isDirectTarget(target_)) {
        fd_ = openDirect(target_);
        if (fd_ < 0) {
            const int e = errno;
            return failure(e == ENXIO ? "no program reads from it" : std::strerror(e), SaveError::Step::WriteFile, e);
        }
        direct_ = true;
    } else {
        fd_ = createTemporaryBeside(target_);
        if (fd_ < 0) {
            const int e = errno;
            return failure(std::strerror(e), SaveError::Step::CreateInFolder, e);
        }
    }
    int error = 0;
    if (std::optional<std::string> reason = startEncoder(fd_, error))
        return failure(*reason, SaveError::Step::WriteFile, error);
    // Set only after a successful start: when startEncoder fails, abandon closes the descriptor
    // but does not call dropEncoder, so the subclass must release a half-started encoder itself.
    encoding_ = true;
    step(RenderFileStep::TemporaryCreated);
    return std::nullopt;
}

std::optional<std::string> EncodedStreamWriter::write(const float* samples, size_t count)
{
    if (!encoding_)
        return "cannot write " + target_ + ": not open";
    int error = 0;
    if (std::optional<std::string> reason = encode(samples, count, error))
        return failure(*reason, SaveError::Step::WriteFile, error);
    // Tested before the count is added; an empty block does not use up the first-block step.
    const bool first = frames_ == 0 && count > 0;
    frames_ += count;
    if (first)
        step(RenderFileStep::FirstBlockWritten);
    return std::nullopt;
}

std::optional<std::string> EncodedStreamWriter::complete()
{
    if (completed_)
        return std::nullopt;
    if (!encoding_)
        return "cannot write " + target_ + ": not open";
    step(RenderFileStep::AllWritten);
    int error = 0;
    std::optional<std::string> reason = endEncoder(error);
    // Encoder and descriptor are given up before errors are examined, so abandon, reached through
    // failure, cannot drop the encoder or close fd a second time.
    encoding_ = false;
    const int fd = fd_;
    fd_ = -1;
    // A pipe cannot be synced, so direct targets skip this.
    if (!reason && !direct_ && fsync(fd) != 0) {
        error = errno;
        reason = std::strerror(error);
    }
    // Closes even after an earlier error, whose reason is then kept.
    if (::close(fd) != 0 && !reason) {
        error = errno;
        reason = std::strerror(error);
    }
    if (reason)
        return failure(*reason, SaveError::Step::WriteFile, error);
    completed_ = true;
    if (direct_) {
        finished_ = true;
        return std::nullopt;
    }
    step(RenderFileStep::Synced);
    return std::nullopt;
}

std::optional<std::string> EncodedStreamWriter::finish()
{
    if (std::optional<std::string> error = complete())
        return error;
    if (direct_ || finished_)
        return std::nullopt;
    if (std::rename(tempPath_.c_str(), target_.c_str()) != 0) {
        const int e = errno;
        return failure(std::strerror(e), SaveError::Step::ReplaceFile, e);
    }
    finished_ = true;
    step(RenderFileStep::Renamed);
    return std::nullopt;
}

void EncodedStreamWriter::abandon()
{
    if (encoding_) {
        dropEncoder();
        encoding_ = false;
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // A direct target has no temporary, and after the rename the file belongs to the target.
    if (!tempPath_.empty() && !finished_ && !direct_)
        ::unlink(tempPath_.c_str());
    tempPath_.clear();
}
