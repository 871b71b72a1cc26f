#include "platform/audio/AudioStreamWriter.h"

#include "platform/AtomicFile.h"
#include "platform/OpenWithoutBlocking.h"
#include "platform/audio/Mp3StreamWriter.h"
#include "platform/audio/SndfileStreamWriter.h"
#include "platform/audio/WavStreamWriter.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cmath>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

void toPcm16(const float* samples, size_t count, int16_t* pcm)
{
    // Rendered sound stays within full scale. Checked once for the whole
    // block, the conversion needs neither clip nor NaN test per sample, and
    // the compiler runs both loops several samples at a time.
    bool inRange = true;
    for (size_t i = 0; i < count; ++i)
        inRange &= std::fabs(samples[i]) <= 1.0f;   // false for NaN
    if (!inRange) {
        for (size_t i = 0; i < count; ++i)
            pcm[i] = pcm16Sample(samples[i]);
        return;
    }
    for (size_t i = 0; i < count; ++i)
        pcm[i] = pcm16Rounded(samples[i] * 32767.0f);
}

namespace {

// The extension of the file name in `path` without its dot, in lower case;
// empty when the name has none (a leading dot starts no extension).
std::string extensionOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

} // namespace

std::optional<AudioFileFormat> audioFileFormatFor(const std::string& path)
{
    const std::string ext = extensionOf(path);
    if (ext.empty() || ext == "wav")
        return AudioFileFormat::Wav;
    if (ext == "mp3")
        return AudioFileFormat::Mp3;
    if (ext == "ogg")
        return AudioFileFormat::OggVorbis;
    if (ext == "opus")
        return AudioFileFormat::Opus;
    if (ext == "flac")
        return AudioFileFormat::Flac;
    return std::nullopt;
}

std::string unknownAudioExtensionMessage(const std::string& path)
{
    return "--out " + path + ": \"." + extensionOf(path)
           + "\" is no sound format that can be written (.wav, .mp3, .ogg, .opus or .flac); nothing written";
}

const char* audioFileFormatName(AudioFileFormat format)
{
    switch (format) {
    case AudioFileFormat::Wav: return "WAV";
    case AudioFileFormat::Mp3: return "MP3";
    case AudioFileFormat::OggVorbis: return "Ogg Vorbis";
    case AudioFileFormat::Opus: return "Opus";
    case AudioFileFormat::Flac: return "FLAC";
    }
    return "";
}

int AudioStreamWriter::createTemporaryBeside(const std::string& target)
{
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    removeStaleTemporaries(QString::fromStdString(dir));
    const std::string pattern = dir + "." + name + ".render-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const int fd = mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    tempPath_ = buf.data();
    // The file gets the permissions a new file of the user's would get.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    return fd;
}

int AudioStreamWriter::openDirect(const std::string& target) const
{
    // Unless told to wait for a reader, the open never waits: a FIFO that no
    // program reads from is refused at once.
    const int fd = refuseFifoWithoutReader_ ? openWithoutBlocking(target.c_str(), O_WRONLY)
                                            : ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    directOpenErrno_ = fd < 0 ? errno : 0;
    return fd;
}

namespace {

// Whether `path` names one of the process's open descriptors, itself or
// through symbolic links: /dev/stdout, /dev/fd/1, /proc/self/fd/1. What such
// a name leads to is the shell's redirection, whatever kind of file it is.
bool namesOpenDescriptor(std::string path)
{
    const std::string ownFds = "/proc/" + std::to_string(getpid()) + "/fd/";
    for (int links = 0; links < 16; ++links) {
        for (const std::string& fds : {std::string("/dev/fd/"), std::string("/proc/self/fd/"), ownFds})
            if (path.compare(0, fds.size(), fds) == 0)
                return true;
        char link[4096];
        const ssize_t n = ::readlink(path.c_str(), link, sizeof link - 1);
        if (n <= 0)
            return false;
        link[n] = '\0';
        if (link[0] == '/')
            path = link;
        else
            path = path.substr(0, path.rfind('/') + 1) + link;
    }
    return false;
}

} // namespace

bool AudioStreamWriter::isDirectTarget(const std::string& target)
{
    // A descriptor's name is written straight even when it leads to a
    // regular file: a temporary beside it would be made in /dev and
    // renamed over the name, leaving the redirected file empty.
    if (namesOpenDescriptor(target))
        return true;
    struct stat st {};
    return ::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

std::unique_ptr<AudioStreamWriter> makeAudioStreamWriter(const std::string& target, AudioFileFormat format,
                                                         const std::string& title)
{
    if (format == AudioFileFormat::Wav)
        return std::make_unique<WavStreamWriter>(target);
    if (format == AudioFileFormat::Mp3)
        return std::make_unique<Mp3StreamWriter>(target, title);
    return std::make_unique<SndfileStreamWriter>(target, format, title);
}

std::optional<std::string> audioFormatUnwritable(AudioFileFormat format)
{
    if (format == AudioFileFormat::Wav || format == AudioFileFormat::Mp3)
        return std::nullopt;
    return SndfileStreamWriter::unsupported(format);
}
