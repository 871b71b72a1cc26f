#pragma once
// A render's sound as MP3, encoded by LAME as the render goes.
//
// A keyed tone needs far less than the render's 48 kHz. At its compact
// setting the encoder keeps nothing above 7.2 kHz at any rate, so the file is
// coded at 16 kHz, which carries every tone the program plays (to 6600 Hz),
// or at 12 kHz (to 5.4 kHz) when the sound is known to stay below that: the
// usual tones, with the band conditions beside them. The fewer samples make
// the encoding cheaper by half against 48 kHz. The samples are taken down to
// the file's rate by a linear-phase resampler, which keeps the marks' edges
// where they were, converted to 16 bits as the WAV's are (clipped beyond full
// scale), and handed to an encoder thread through a queue of a few blocks:
// the render goes on while the encoder works, and memory stays that of the
// queue whatever the length.
//
// The file starts with an ID3v2 tag holding the title; its first frame is
// rewritten at the end with the encoder's length and delay (the LAME tag),
// so that players give the exact length. A pipe gets no such frame, since
// nothing can be rewritten there; a regular file written straight (through
// /dev/stdout) does.

#include "platform/audio/EncodedStreamWriter.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct lame_global_struct;
struct soxr;

class Mp3StreamWriter final : public EncodedStreamWriter {
public:
    /// The file's rate: 12 kHz carries the band to 5.4 kHz, enough for most
    /// tones with band conditions around them; 16 kHz, to 7.2 kHz, the rest.
    static constexpr int kNarrowRateHz = 12000;
    static constexpr int kWideRateHz = 16000;
    /// The rate for a sound whose highest frequency is `highestHz` (0: not known).
    static int rateFor(int highestHz);

    Mp3StreamWriter(std::string targetPath, std::string title);
    /// Stops the encoder thread and removes the temporary file unless
    /// finish() succeeded.
    ~Mp3StreamWriter() override;

private:
    /// Blocks the encoder thread has not taken yet, at most.
    static constexpr size_t kQueuedBlocks = 8;

    std::optional<std::string> startEncoder(int fd, int& error) override;
    std::optional<std::string> encode(const float* samples, size_t count, int& error) override;
    std::optional<std::string> endEncoder(int& error) override;
    void dropEncoder() override;

    /// Takes `count` samples (or, with none, what the resampler still holds)
    /// down to the file's rate and queues them for the encoder thread.
    std::optional<std::string> resampleAndQueue(const float* samples, size_t count, int& error);
    /// Hands a block of 16-bit samples to the encoder thread, waiting while
    /// the queue is full; the thread's failure, if it had one.
    std::optional<std::string> enqueue(std::vector<int16_t>&& block, int& error);
    /// The encoder thread: encodes the queued blocks and writes the frames.
    void encodeQueued();
    /// Ends the encoder thread: after the queued blocks when `drain`, at
    /// once otherwise.
    void stopThread(bool drain);
    /// The text of the encoder thread's failure (after it failed).
    std::string threadFailure() const;
    void release();
    /// Writes all `size` bytes to the file at its end; the errno on failure.
    int writeAll(const unsigned char* bytes, size_t size);

    std::string title_;
    lame_global_struct* lame_ = nullptr;
    soxr* resampler_ = nullptr;
    int fd_ = -1;
    int rateHz_ = kWideRateHz;
    bool rewritable_ = false;   // the first frame can be rewritten at the end
    size_t tagBytes_ = 0;   // the ID3v2 tag's size: where the first frame starts
    std::vector<float> resampled_;

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<int16_t>> queue_;
    std::vector<std::vector<int16_t>> spare_;   // blocks encoded, for reuse
    bool ending_ = false;                       // no more blocks will come
    bool stopping_ = false;                     // leave the rest unencoded
    bool failed_ = false;                       // the encoder thread failed:
    int failedErrno_ = 0;                       //   the system's errno,
    int encoderError_ = 0;                      //   or the encoder's own code
    std::vector<unsigned char> frames_;         // the encoder thread's output
};
