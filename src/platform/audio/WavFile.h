#pragma once
// WAV files: 16-bit PCM, mono, 48 kHz.

#include "platform/audio/AudioFrames.h"

#include <optional>
#include <string>
#include <vector>

/// Writes `samples` (full scale ±1.0, clipped beyond) as a WAV file. The file
/// appears complete or not at all: it is written under a unique temporary name
/// next to `path` and renamed when everything is on disk (see
/// WavStreamWriter, which long renders use directly). Returns an error text
/// (naming the file and the cause) on failure.
std::optional<std::string> WriteWavFile(const std::string& path, const std::vector<float>& samples);

/// A WAV file read back: its sample rate, channel count and the samples of
/// its first channel scaled to ±1.0.
struct WavContents {
    int sampleRateHz = 0;
    int channels = 0;
    int bitsPerSample = 0;
    std::vector<float> samples;
};

/// Reads a 16-bit PCM WAV file; nothing when it is missing or not one.
std::optional<WavContents> ReadWavFile(const std::string& path);
