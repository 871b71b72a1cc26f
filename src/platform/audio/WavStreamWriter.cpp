/*
 * Streams float samples into a 16-bit WAV file by one of two routes, chosen in open(). A regular
 * target gets a temporary file whose header is first an estimate, is rewritten by complete() from
 * the bytes counted in write(), and is renamed by finish(). A direct target is written front to
 * back and only closed. Calls go open(), write() any number of times, then finish(), or complete()
 * followed by finish(); errors on the temporary file run through abandon(), which closes and
 * removes it.
 */
#include "platform/audio/WavStreamWriter.h"

#include "platform/audio/AudioFrames.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v & 0xFF);
    p[1] = uint8_t(v >> 8);
}

void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t((v >> (8 * i)) & 0xFF);
}

// The 44-byte header of a 16-bit mono 48 kHz PCM file with `dataBytes` of samples.
void header(uint8_t* h, uint32_t dataBytes)
{
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes: 96000 data
    // bytes give 96036.
    put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);                      // PCM
    put16(h + 22, 1);                      // mono
    put32(h + 24, kOutputRateHz);
    put32(h + 28, kOutputRateHz * 2);      // bytes per second
    put16(h + 32, 2);                      // bytes per frame
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, dataBytes);
}

} // namespace

WavStreamWriter::WavStreamWriter(std::string targetPath, uint64_t maxDataBytes)
    : target_(std::move(targetPath)), maxDataBytes_(std::min(maxDataBytes, kMaxDataBytes))
{
}

WavStreamWriter::~WavStreamWriter()
{
    if (!finished_)
        abandon();
}

std::optional<std::string> WavStreamWriter::cannot(SaveError::Step step, int error)
{
    lastError_ = SaveError{step, error};
    return "cannot write " + target_ + ": " + (error == ENXIO ? "no program reads from it" : std::strerror(error));
}

// The caller's errno arrives by value, so the fclose and unlink inside abandon() cannot change the
// cause that is reported.
std::optional<std::string> WavStreamWriter::failure(int error, SaveError::Step step)
{
    abandon();
    return cannot(step, error);
}

std::optional<std::string> WavStreamWriter::writeFirstHeader(uint64_t expectedFrames)
{
    uint8_t h[44];
    // Limited before the cast, so a huge estimate cannot wrap round in 32 bits. An unknown length
    // of 0 writes a data size of 0.
    header(h, uint32_t(std::min<uint64_t>(expectedFrames * 2, maxDataBytes_)));
    if (std::fwrite(h, 1, sizeof h, file_) != sizeof h)
        return failure(errno);
    step(RenderFileStep::TemporaryCreated);
    return std::nullopt;
}

std::optional<std::string> WavStreamWriter::open(uint64_t expectedFrames)
{
    if (isDirectTarget(target_)) {
        const int fd = openDirect(target_);
        if (fd < 0)
            return cannot(SaveError::Step::WriteFile, errno);
        file_ = fdopen(fd, "wb");
        if (!file_) {
            // Saved first because close() may overwrite errno. A failed fdopen leaves the
            // descriptor with the caller, so it has to be closed here.
            const int e = errno;
            ::close(fd);
            return cannot(SaveError::Step::WriteFile, e);
        }
        direct_ = true;
        return writeFirstHeader(expectedFrames);
    }
    const int fd = createTemporaryBeside(target_);
    if (fd < 0)
        return cannot(SaveError::Step::CreateInFolder, errno);
    file_ = fdopen(fd, "wb");
    if (!file_) {
        int e = errno;
        close(fd);
        return failure(e);
    }
    return writeFirstHeader(expectedFrames);
}

std::optional<std::string> WavStreamWriter::write(const float* samples, size_t count)
{
    if (!file_)
        return "cannot write " + target_ + ": not open";
    // Checked before anything of this block is written, so dataBytes_ never passes the limit and
    // still fits the 32-bit header fields in complete(). After abandon() further writes report
    // "not open".
    if (dataBytes_ + uint64_t(count) * 2 > maxDataBytes_) {
        abandon();
        return "the sound would pass the 4 GB limit of a WAV file; nothing written";
    }
    buffer_.resize(count);
    toPcm16(samples, count, buffer_.data());
    if constexpr (std::endian::native != std::endian::little) {
        for (int16_t& v : buffer_)   // WAV samples are little-endian
            v = int16_t(uint16_t((uint16_t(v) << 8) | (uint16_t(v) >> 8)));
    }
    if (std::fwrite(buffer_.data(), sizeof(int16_t), count, file_) != count)
        return failure(errno);
    // Taken before the count is added; an empty block does not use up the first-block step.
    bool first = dataBytes_ == 0 && count > 0;
    dataBytes_ += uint64_t(count) * 2;
    if (first)
        step(RenderFileStep::FirstBlockWritten);
    return std::nullopt;
}

std::optional<std::string> WavStreamWriter::complete()
{
    if (completed_)
        return std::nullopt;
    if (!file_)
        return "cannot write " + target_ + ": not open";
    step(RenderFileStep::AllWritten);
    // A direct target gets no second header, sync or rename. Setting finished_ before the close
    // keeps the destructor from calling abandon(), even when fclose reports an error.
    if (direct_) {
        std::FILE* f = file_;
        file_ = nullptr;
        finished_ = true;
        completed_ = true;
        if (std::fclose(f) != 0)
            return cannot(SaveError::Step::WriteFile, errno);
        return std::nullopt;
    }
    uint8_t h[44];
    header(h, uint32_t(dataBytes_));
    // The order matters: the samples are flushed, the header is overwritten at offset 0, and the
    // second flush empties the stdio buffer so that fsync covers the header too. Only then may the
    // file be renamed.
    if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0
        || std::fwrite(h, 1, sizeof h, file_) != sizeof h || std::fflush(file_) != 0
        || fsync(fileno(file_)) != 0)
        return failure(errno);
    std::FILE* f = file_;
    file_ = nullptr;
    if (std::fclose(f) != 0)
        return failure(errno);
    completed_ = true;
    step(RenderFileStep::Synced);
    return std::nullopt;
}

std::optional<std::string> WavStreamWriter::finish()
{
    if (std::optional<std::string> error = complete())
        return error;
    if (direct_ || finished_)
        return std::nullopt;
    if (std::rename(tempPath_.c_str(), target_.c_str()) != 0)
        return failure(errno, SaveError::Step::ReplaceFile);
    finished_ = true;
    step(RenderFileStep::Renamed);
    return std::nullopt;
}

void WavStreamWriter::abandon()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    // A direct target is never unlinked, and after a successful rename the temporary name no
    // longer belongs to this writer.
    if (!tempPath_.empty() && !finished_ && !direct_)
        ::unlink(tempPath_.c_str());
    tempPath_.clear();
}
