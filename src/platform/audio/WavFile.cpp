#include "platform/audio/WavFile.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

void put16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(uint8_t(v & 0xFF));
    b.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t((v >> (8 * i)) & 0xFF));
}

void putTag(std::vector<uint8_t>& b, const char* tag)
{
    b.insert(b.end(), tag, tag + 4);
}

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
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> bytes;
    bytes.reserve(44 + dataBytes);
    putTag(bytes, "RIFF");
    put32(bytes, 36 + dataBytes);
    putTag(bytes, "WAVE");
    putTag(bytes, "fmt ");
    put32(bytes, 16);
    put16(bytes, 1);                       // PCM
    put16(bytes, 1);                       // mono
    put32(bytes, kOutputRateHz);
    put32(bytes, kOutputRateHz * 2);       // bytes per second
    put16(bytes, 2);                       // bytes per frame
    put16(bytes, 16);
    putTag(bytes, "data");
    put32(bytes, dataBytes);
    for (float s : samples) {
        float clipped = std::fmax(-1.0f, std::fmin(1.0f, s));
        auto v = int16_t(std::lrint(clipped * 32767.0f));
        put16(bytes, uint16_t(v));
    }

    std::string temp = path + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return "cannot write " + path + ": " + std::strerror(errno);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    int savedErrno = errno;
    ok = (std::fflush(f) == 0) && ok;
    if (ok && fsync(fileno(f)) != 0)
        ok = false;
    if (!ok)
        savedErrno = errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        std::remove(temp.c_str());
        return "cannot write " + path + ": " + std::strerror(savedErrno);
    }
    return std::nullopt;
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
            for (size_t i = 0; i + frameBytes <= size; i += frameBytes)
                wav.samples.push_back(float(int16_t(get16(chunk + 8 + i))) / 32767.0f);
            return wav;
        }
        pos += 8 + size + (size & 1);
    }
    return std::nullopt;
}
