#pragma once
// A render's sound as Ogg Vorbis, Opus or FLAC (mono, 48 kHz, from 16-bit
// samples, as the WAV has them), encoded block by block through libsndfile
// as the render goes: memory stays the size of one block whatever the
// length.

#include "platform/audio/EncodedStreamWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sf_private_tag;   // libsndfile's SNDFILE

class SndfileStreamWriter final : public EncodedStreamWriter {
public:
    /// `title` goes into the file's title tag. `format` is Ogg Vorbis, Opus or FLAC.
    SndfileStreamWriter(std::string targetPath, AudioFileFormat format, std::string title);
    /// Removes the temporary file unless finish() succeeded.
    ~SndfileStreamWriter() override;

    /// Nothing when the libsndfile this program runs with can encode
    /// `format`; else the one line that says it cannot.
    static std::optional<std::string> unsupported(AudioFileFormat format);

private:
    std::optional<std::string> refusal() const override { return unsupported(format_); }
    std::optional<std::string> startEncoder(int fd, int& error) override;
    std::optional<std::string> encode(const float* samples, size_t count, int& error) override;
    std::optional<std::string> endEncoder(int& error) override;
    void dropEncoder() override;

    AudioFileFormat format_;
    std::string title_;
    sf_private_tag* sound_ = nullptr;
    std::vector<int16_t> buffer_;
};
