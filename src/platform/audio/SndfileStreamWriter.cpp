#include "platform/audio/SndfileStreamWriter.h"

#include "platform/audio/AudioFrames.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sndfile.h>
#include <unistd.h>

namespace {

constexpr double kMp3CompressionLevel = 0.9;

int sndfileFormat(AudioFileFormat format)
{
    switch (format) {
    case AudioFileFormat::Mp3: return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    case AudioFileFormat::OggVorbis: return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case AudioFileFormat::Opus: return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case AudioFileFormat::Flac: return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case AudioFileFormat::Wav: break;
    }
    return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
}

SF_INFO infoFor(AudioFileFormat format)
{
    SF_INFO info {};
    info.samplerate = kOutputRateHz;
    info.channels = 1;
    info.format = sndfileFormat(format);
    return info;
}

} // namespace

SndfileStreamWriter::SndfileStreamWriter(std::string targetPath, AudioFileFormat format, std::string title)
    : target_(std::move(targetPath)), format_(format), title_(std::move(title))
{
}

SndfileStreamWriter::~SndfileStreamWriter()
{
    if (!finished_)
        abandon();
}

std::optional<std::string> SndfileStreamWriter::unsupported(AudioFileFormat format)
{
    SF_INFO info = infoFor(format);
    if (format != AudioFileFormat::Wav && sf_format_check(&info))
        return std::nullopt;
    char version[128] = {};
    sf_command(nullptr, SFC_GET_LIB_VERSION, version, sizeof version);
    return std::string("this program's sound library (") + version + ") cannot write "
           + audioFileFormatName(format) + " files; nothing written";
}

std::optional<std::string> SndfileStreamWriter::failure(const std::string& reason, SaveError::Step step, int error)
{
    abandon();
    lastError_ = SaveError{step, error != 0 ? error : EIO};
    return "cannot write " + target_ + ": " + reason;
}

std::optional<std::string> SndfileStreamWriter::open(uint64_t)
{
    if (std::optional<std::string> refused = unsupported(format_))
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
    SF_INFO info = infoFor(format_);
    sound_ = sf_open_fd(fd_, SFM_WRITE, &info, SF_FALSE);
    if (!sound_)
        return failure(sf_strerror(nullptr));
    // Samples beyond full scale are clipped, as in the WAV; the tag goes in
    // before the first sample (Ogg writes its comments first).
    sf_command(sound_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    if (format_ == AudioFileFormat::Mp3) {
        // Variable bit rate at a high compression: the encoder spends its
        // time on what a keyed tone needs and is faster by a third than at
        // the library's default, and it still keeps the highest tone the
        // program plays (6600 Hz). The strongest setting would cut it.
        int mode = SF_BITRATE_MODE_VARIABLE;
        sf_command(sound_, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
        double level = kMp3CompressionLevel;
        sf_command(sound_, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    }
    if (!title_.empty())
        sf_set_string(sound_, SF_STR_TITLE, title_.c_str());
    step(RenderFileStep::TemporaryCreated);
    return std::nullopt;
}

std::optional<std::string> SndfileStreamWriter::write(const float* samples, size_t count)
{
    if (!sound_)
        return "cannot write " + target_ + ": not open";
    // The samples the WAV holds, so that a FLAC decodes to the WAV's bytes.
    buffer_.resize(count);
    toPcm16(samples, count, buffer_.data());
    if (sf_write_short(sound_, buffer_.data(), sf_count_t(count)) != sf_count_t(count)) {
        const int e = errno;
        return failure(sf_strerror(sound_), SaveError::Step::WriteFile, e);
    }
    const bool first = frames_ == 0 && count > 0;
    frames_ += count;
    if (first)
        step(RenderFileStep::FirstBlockWritten);
    return std::nullopt;
}

std::optional<std::string> SndfileStreamWriter::closeFile(int& error)
{
    SNDFILE* sound = sound_;
    sound_ = nullptr;
    errno = 0;
    const int closed = sf_close(sound);
    const int fd = fd_;
    fd_ = -1;
    if (closed != 0) {
        error = errno != 0 ? errno : EIO;
        ::close(fd);
        return std::string(sf_error_number(closed));
    }
    if (!direct_ && fsync(fd) != 0) {
        error = errno;
        ::close(fd);
        return std::string(std::strerror(error));
    }
    if (::close(fd) != 0) {
        error = errno;
        return std::string(std::strerror(error));
    }
    return std::nullopt;
}

std::optional<std::string> SndfileStreamWriter::complete()
{
    if (completed_)
        return std::nullopt;
    if (!sound_)
        return "cannot write " + target_ + ": not open";
    step(RenderFileStep::AllWritten);
    int code = 0;
    if (std::optional<std::string> error = closeFile(code))
        return failure(*error, SaveError::Step::WriteFile, code);
    completed_ = true;
    if (direct_) {
        finished_ = true;
        return std::nullopt;
    }
    step(RenderFileStep::Synced);
    return std::nullopt;
}

std::optional<std::string> SndfileStreamWriter::finish()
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

void SndfileStreamWriter::abandon()
{
    if (sound_) {
        sf_close(sound_);
        sound_ = nullptr;
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty() && !finished_ && !direct_)
        ::unlink(tempPath_.c_str());
    tempPath_.clear();
}
