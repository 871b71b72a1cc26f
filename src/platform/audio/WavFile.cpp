/*
 * Writes a vector of samples as a WAV file and reads such a file back into memory. Writing passes
 * the whole vector to a WavStreamWriter as one block. Reading loads every byte first, then walks
 * the RIFF chunks up to the first data chunk, which must come after a format chunk.
 */
#include "platform/audio/WavFile.h"

#include "platform/audio/WavStreamWriter.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

uint32_t get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t get16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

} // namespace

std::optional<std::string> WriteWavFile(const std::string& path, const std::vector<float>& samples)
{
    WavStreamWriter writer(path);
    if (auto error = writer.open(samples.size()))
        return error;
    if (auto error = writer.write(samples.data(), samples.size()))
        return error;
    return writer.finish();
}

std::optional<WavContents> ReadWavFile(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0
        || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;

    WavContents wav;
    bool haveFormat = false;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + pos;
        uint32_t size = get32(chunk + 4);
        // A chunk claiming more bytes than were read rejects the whole file, so the accesses below
        // stay inside the buffer.
        if (pos + 8 + size > bytes.size())
            return std::nullopt;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            if (get16(chunk + 8) != 1)
                return std::nullopt;
            wav.channels = get16(chunk + 10);
            wav.sampleRateHz = int(get32(chunk + 12));
            wav.bitsPerSample = get16(chunk + 22);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat || wav.bitsPerSample != 16 || wav.channels < 1)
                return std::nullopt;
            size_t frameBytes = size_t(wav.channels) * 2;
            // Takes the first channel only and drops an incomplete last frame: with 2 channels and
            // size 10, samples are read at offsets 0 and 4.
            for (size_t i = 0; i + frameBytes <= size; i += frameBytes)
                wav.samples.push_back(float(int16_t(get16(chunk + 8 + i))) / 32767.0f);
            return wav;
        }
        // An odd-sized chunk is followed by a pad byte its size does not count: size 5 advances 14
        // bytes.
        pos += 8 + size + (size & 1);
    }
    return std::nullopt;
}
