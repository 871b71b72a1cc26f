#pragma once
// A render's sound file, written block by block as the render goes, in the
// format its name asks for: WAV (WavStreamWriter), MP3 (Mp3StreamWriter), or
// Ogg Vorbis, Opus and FLAC (SndfileStreamWriter). Whatever the format, memory stays the size
// of one block whatever the length, and the file is written to a temporary
// beside the target (".<name>.render-XXXXXX") that takes the target's name
// only when complete.

#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

/// The steps of a render's file, in order, as a probe sees them.
enum class RenderFileStep {
    TemporaryCreated,   ///< the temporary file exists with a header
    FirstBlockWritten,  ///< the first block of samples is in it
    AllWritten,         ///< every sample is in it; the sizes are not yet filled in
    Synced,             ///< sizes filled in, on the disk and closed, not yet renamed
    Renamed,            ///< the target has its new contents
};

enum class AudioFileFormat { Wav, Mp3, OggVorbis, Opus, Flac };

/// The format a file name asks for by its extension (any case): .wav, .mp3,
/// .ogg, .opus or .flac; a name without an extension (a pipe, /dev/stdout)
/// is WAV. Nothing for any other extension.
std::optional<AudioFileFormat> audioFileFormatFor(const std::string& path);
/// The one line that refuses `path`'s extension, for a name that
/// audioFileFormatFor() knows no format of.
std::string unknownAudioExtensionMessage(const std::string& path);
/// "WAV", "MP3", "Ogg Vorbis", "Opus", "FLAC".
const char* audioFileFormatName(AudioFileFormat format);

/// `y` (within ±32767) rounded to the nearest step, ties to even as lrint
/// does, by the float rounding of an add (the library calls cost a third of
/// a render).
inline int16_t pcm16Rounded(float y)
{
    constexpr float kRound = 12582912.0f;   // 1.5 × 2^23
    const float shifted = y + kRound;       // IEEE arithmetic: never folded away
    return int16_t(int32_t(shifted - kRound));
}
/// A sample of full scale ±1.0 as 16-bit PCM: clipped to ±32767 with plain
/// compares and rounded.
inline int16_t pcm16Sample(float sample)
{
    float y = sample * 32767.0f;
    y = y > 32767.0f ? 32767.0f : (y < -32767.0f ? -32767.0f : (y == y ? y : 0.0f));
    return pcm16Rounded(y);
}

/// `count` samples as 16-bit PCM, each as pcm16Sample() gives it, several
/// at a time.
void toPcm16(const float* samples, size_t count, int16_t* pcm);

class AudioStreamWriter {
public:
    virtual ~AudioStreamWriter() = default;

    /// Called at every step; tests use it to stop the process there.
    void setProbe(std::function<void(RenderFileStep)> probe) { probe_ = std::move(probe); }

    /// A FIFO target is opened without waiting for a program to read from
    /// it: one that nobody reads from is refused at once (the window's
    /// saves, which must never hang). By default the open waits for a reader
    /// as a plain open does, so that a render can be started before the
    /// program it feeds.
    void setRefuseFifoWithoutReader(bool refuse) { refuseFifoWithoutReader_ = refuse; }

    /// The highest frequency the sound holds, when known (before open()): a
    /// format that codes a narrower band than the render's takes the lowest
    /// rate that carries it. 0, the default, is the highest tone the program
    /// plays with the widest band around it.
    void setHighestFrequencyHz(int hz) { highestHz_ = hz; }

    /// Creates the temporary file; `expectedFrames`, when known, may go into
    /// the header at once. A target that exists and is not a regular file (a
    /// pipe, /dev/null) is written straight, never replaced. An error text
    /// (naming the file) on failure.
    virtual std::optional<std::string> open(uint64_t expectedFrames = 0) = 0;
    /// Appends samples (full scale ±1.0, clipped beyond).
    virtual std::optional<std::string> write(const float* samples, size_t count) = 0;
    /// Every step of finish() but the rename: the file is complete, synced
    /// and closed under its temporary name, for a file that takes its name
    /// together with another one.
    virtual std::optional<std::string> complete() = 0;
    /// Completes the file (unless complete() did) and renames it to the target.
    virtual std::optional<std::string> finish() = 0;
    /// Removes the temporary file (after an error).
    virtual void abandon() = 0;

    /// The temporary file's path once open() succeeded.
    const std::string& temporaryPath() const { return tempPath_; }
    /// What failed last, for a message in the user's language (Step::None
    /// when nothing failed, or for a limit of the format, which the text says).
    const SaveError& lastError() const { return lastError_; }
    /// The last open() failed on a pipe that no program reads (only when
    /// setRefuseFifoWithoutReader() asked for that).
    bool pipeHadNoReader() const { return directOpenErrno_ == ENXIO; }

protected:
    void step(RenderFileStep s)
    {
        if (probe_)
            probe_(s);
    }
    /// Creates the temporary beside `target` under a unique name, with the
    /// permissions a new file of the user's gets, and sets temporaryPath().
    /// The descriptor, or -1 with errno set.
    int createTemporaryBeside(const std::string& target);
    /// Opens a target that is no regular file for writing, as
    /// setRefuseFifoWithoutReader() says. The descriptor, or -1 with errno set.
    int openDirect(const std::string& target) const;
    /// Whether `target` exists and is no regular file.
    static bool isDirectTarget(const std::string& target);

    std::string tempPath_;
    bool refuseFifoWithoutReader_ = false;
    int highestHz_ = 0;
    SaveError lastError_;
    mutable int directOpenErrno_ = 0;   // why the last openDirect() failed

private:
    std::function<void(RenderFileStep)> probe_;
};

/// The writer for `target` in `format`; `title` goes into the file's title
/// tag where the format has one (not into a WAV, whose bytes stay those of
/// the plain 44-byte header).
std::unique_ptr<AudioStreamWriter> makeAudioStreamWriter(const std::string& target, AudioFileFormat format,
                                                         const std::string& title);
/// Nothing when this program can write `format`; else the one line that
/// says it cannot (the sound library it runs with may lack an encoder).
std::optional<std::string> audioFormatUnwritable(AudioFileFormat format);
