/*
 * Encodes blocks of mono samples through libsndfile into a file descriptor the caller hands over.
 * startEncoder opens the encoder held in sound_, encode feeds it, and endEncoder closes it and
 * reports the result, while dropEncoder closes it and reports nothing. The steps that can fail
 * return no value on success, otherwise the reason as text.
 */
#include "platform/audio/SndfileStreamWriter.h"

#include "platform/audio/AudioFrames.h"

#include <cerrno>
#include <cstring>
#include <sndfile.h>

namespace {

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
    : EncodedStreamWriter(std::move(targetPath)), format_(format), title_(std::move(title))
{
}

// Done here because virtual calls made from the base class's destructor would no longer reach this
// class's overrides.
SndfileStreamWriter::~SndfileStreamWriter()
{
    abandonUnlessFinished();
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

// The reason of a failed libsndfile call: the system's when it set errno
// (a full disk), else the library's own.
static std::string sndfileReason(SNDFILE* sound, int& error)
{
    // Read before any other call can change errno. It stays 0 when the reason is the library's
    // own.
    error = errno;
    return error != 0 ? std::string(std::strerror(error)) : std::string(sf_strerror(sound));
}

std::optional<std::string> SndfileStreamWriter::startEncoder(int fd, int& error)
{
    SF_INFO info = infoFor(format_);
    // A successful call need not reset errno, so an old value would pass for the cause of this
    // failure.
    errno = 0;
    // SF_FALSE leaves the descriptor open when sf_close runs; closing it stays the caller's task.
    sound_ = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (!sound_)
        return sndfileReason(nullptr, error);
    // Samples beyond full scale are clipped, as in the WAV; the tag goes in
    // before the first sample (Ogg writes its comments first).
    sf_command(sound_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    if (!title_.empty())
        sf_set_string(sound_, SF_STR_TITLE, title_.c_str());
    return std::nullopt;
}

std::optional<std::string> SndfileStreamWriter::encode(const float* samples, size_t count, int& error)
{
    // The samples the WAV holds, so that a FLAC decodes to the WAV's bytes.
    buffer_.resize(count);
    toPcm16(samples, count, buffer_.data());
    errno = 0;
    if (sf_write_short(sound_, buffer_.data(), sf_count_t(count)) != sf_count_t(count))
        return sndfileReason(sound_, error);
    return std::nullopt;
}

std::optional<std::string> SndfileStreamWriter::endEncoder(int& error)
{
    SNDFILE* sound = sound_;
    // Cleared before the close, which frees the handle even when it fails, so that a later
    // dropEncoder does not close it twice.
    sound_ = nullptr;
    errno = 0;
    if (const int closed = sf_close(sound); closed != 0) {
        // The close can still write data, so a full disk may show only here. EIO stands in when
        // errno has nothing, so a failed close never leaves `error` at 0.
        error = errno != 0 ? errno : EIO;
        return std::string(sf_error_number(closed));
    }
    return std::nullopt;
}

void SndfileStreamWriter::dropEncoder()
{
    if (sound_) {
        sf_close(sound_);
        sound_ = nullptr;
    }
}
