#include "platform/audio/Mp3StreamWriter.h"

#include "platform/audio/AudioFrames.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <lame/lame.h>
#include <pthread.h>
#include <soxr.h>
#include <system_error>
#include <unistd.h>

namespace {

// The encoder's variable bit rate at its most compact setting: about 30
// kbit/s for a keyed tone at 16 kHz, 25 at 12 kHz. The
// algorithm's quality 7 is its fast one, which a tone in quiet or in band
// noise does not tell from the slow ones.
constexpr int kVbrQuality = 9;
constexpr int kAlgorithmQuality = 7;
// What the narrow rate passes unharmed: the resampler's pass band (0.913 of
// half the rate); and what a keyed tone spreads above its pitch.
constexpr int kNarrowPassHz = 5400;
constexpr int kKeyingSidebandsHz = 250;

// Room for what the encoder gives for `samples` samples, as its interface
// asks: 1.25 times the samples and 7200 bytes.
size_t frameBytesFor(size_t samples)
{
    return samples + samples / 4 + 7200;
}

} // namespace

int Mp3StreamWriter::rateFor(int highestHz)
{
    return highestHz > 0 && highestHz + kKeyingSidebandsHz <= kNarrowPassHz ? kNarrowRateHz : kWideRateHz;
}

Mp3StreamWriter::Mp3StreamWriter(std::string targetPath, std::string title)
    : EncodedStreamWriter(std::move(targetPath)), title_(std::move(title))
{
}

Mp3StreamWriter::~Mp3StreamWriter()
{
    abandonUnlessFinished();
}

int Mp3StreamWriter::writeAll(const unsigned char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd_, bytes, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes += n;
        size -= size_t(n);
    }
    return 0;
}

std::optional<std::string> Mp3StreamWriter::startEncoder(int fd, int& error)
{
    fd_ = fd;
    // The first frame can be rewritten at the end in a file written from
    // its start, not in a pipe.
    rewritable_ = ::lseek(fd, 0, SEEK_CUR) == 0;
    rateHz_ = rateFor(highestHz_);
    lame_ = lame_init();
    if (!lame_)
        return std::string("the MP3 encoder could not start");
    lame_set_in_samplerate(lame_, rateHz_);
    lame_set_out_samplerate(lame_, rateHz_);
    lame_set_num_channels(lame_, 1);
    lame_set_mode(lame_, MONO);
    lame_set_VBR(lame_, vbr_default);
    lame_set_VBR_quality(lame_, float(kVbrQuality));
    lame_set_quality(lame_, kAlgorithmQuality);
    lame_set_bWriteVbrTag(lame_, rewritable_ ? 1 : 0);
    id3tag_init(lame_);
    id3tag_v2_only(lame_);
    if (!title_.empty())
        id3tag_set_title(lame_, title_.c_str());
    // The tag is written here, before the frames, and not by the encoder,
    // so that its size tells where the first frame is to be rewritten.
    lame_set_write_id3tag_automatic(lame_, 0);
    if (lame_init_params(lame_) < 0) {
        release();
        return std::string("the MP3 encoder refused its settings");
    }
    std::vector<unsigned char> tag(lame_get_id3v2_tag(lame_, nullptr, 0));
    tagBytes_ = lame_get_id3v2_tag(lame_, tag.data(), tag.size());
    if (const int e = writeAll(tag.data(), tagBytes_)) {
        release();
        error = e;
        return std::string(std::strerror(e));
    }

    soxr_error_t refused = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, SOXR_LINEAR_PHASE);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    resampler_ = soxr_create(kOutputRateHz, rateHz_, 1, &refused, &io, &quality, &runtime);
    if (!resampler_) {
        release();
        return std::string("the resampler could not start: ") + (refused ? refused : "");
    }

    // The thread starts with Ctrl+C and kill held back, so that they reach
    // the render's own thread, which removes the temporary file.
    sigset_t held, saved;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &held, &saved);
    try {
        thread_ = std::thread([this] { encodeQueued(); });
    } catch (const std::system_error& e) {
        pthread_sigmask(SIG_SETMASK, &saved, nullptr);
        release();
        error = e.code().value();
        return "the MP3 encoder's thread could not start: " + e.code().message();
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    return std::nullopt;
}

std::optional<std::string> Mp3StreamWriter::encode(const float* samples, size_t count, int& error)
{
    if (count == 0)
        return std::nullopt;
    return resampleAndQueue(samples, count, error);
}

std::optional<std::string> Mp3StreamWriter::resampleAndQueue(const float* samples, size_t count, int& error)
{
    std::vector<int16_t> block;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!spare_.empty()) {
            block = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    block.clear();
    // The input at the file's rate, and what the resampler held back.
    resampled_.resize(count * size_t(rateHz_) / kOutputRateHz + 512);
    size_t taken = 0;
    for (;;) {
        size_t used = 0;
        size_t made = 0;
        const float* in = samples ? samples + taken : nullptr;
        if (soxr_error_t e = soxr_process(resampler_, in, samples ? count - taken : 0, &used, resampled_.data(),
                                          resampled_.size(), &made)) {
            return std::string("the resampler failed: ") + e;
        }
        taken += used;
        const size_t at = block.size();
        block.resize(at + made);
        toPcm16(resampled_.data(), made, block.data() + at);
        if (samples ? taken >= count && made < resampled_.size() : made == 0)
            break;
    }
    if (block.empty())
        return std::nullopt;
    return enqueue(std::move(block), error);
}

std::optional<std::string> Mp3StreamWriter::enqueue(std::vector<int16_t>&& block, int& error)
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return queue_.size() < kQueuedBlocks || failed_; });
    if (failed_) {
        error = failedErrno_;
        return threadFailure();
    }
    queue_.push_back(std::move(block));
    lock.unlock();
    changed_.notify_all();
    return std::nullopt;
}

void Mp3StreamWriter::encodeQueued()
{
    for (;;) {
        std::vector<int16_t> block;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || ending_ || !queue_.empty(); });
            if (stopping_ || queue_.empty())
                return;
            block = std::move(queue_.front());
            queue_.pop_front();
        }
        changed_.notify_all();
        frames_.resize(frameBytesFor(block.size()));
        const int made = lame_encode_buffer(lame_, block.data(), nullptr, int(block.size()), frames_.data(),
                                            int(frames_.size()));
        const int e = made < 0 ? EIO : writeAll(frames_.data(), size_t(made));
        std::lock_guard<std::mutex> lock(mutex_);
        if (e != 0) {
            // Only the code here: the text is made on the render's thread.
            failed_ = true;
            failedErrno_ = e;
            encoderError_ = made < 0 ? made : 0;
            changed_.notify_all();
            return;
        }
        spare_.push_back(std::move(block));
    }
}

std::string Mp3StreamWriter::threadFailure() const
{
    if (encoderError_ != 0)
        return "the MP3 encoder failed (" + std::to_string(encoderError_) + ")";
    return std::strerror(failedErrno_);
}

void Mp3StreamWriter::stopThread(bool drain)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
        stopping_ = !drain;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

std::optional<std::string> Mp3StreamWriter::endEncoder(int& error)
{
    std::optional<std::string> failed = resampleAndQueue(nullptr, 0, error);
    stopThread(true);
    if (!failed && failed_) {
        error = failedErrno_;
        failed = threadFailure();
    }
    if (!failed) {
        frames_.resize(frameBytesFor(0));
        const int made = lame_encode_flush(lame_, frames_.data(), int(frames_.size()));
        if (made < 0) {
            error = EIO;
            failed = "the MP3 encoder failed (" + std::to_string(made) + ")";
        } else if (const int e = writeAll(frames_.data(), size_t(made))) {
            error = e;
            failed = std::string(std::strerror(e));
        }
    }
    if (!failed && rewritable_) {
        // The first frame again, now with the length and the encoder's delay.
        std::vector<unsigned char> frame(lame_get_lametag_frame(lame_, nullptr, 0));
        const size_t size = lame_get_lametag_frame(lame_, frame.data(), frame.size());
        errno = 0;
        if (size > 0 && pwrite(fd_, frame.data(), size, off_t(tagBytes_)) != ssize_t(size)) {
            error = errno != 0 ? errno : EIO;
            failed = std::string(std::strerror(error));
        }
    }
    release();
    return failed;
}

void Mp3StreamWriter::dropEncoder()
{
    stopThread(false);
    release();
}

void Mp3StreamWriter::release()
{
    if (lame_) {
        lame_close(lame_);
        lame_ = nullptr;
    }
    if (resampler_) {
        soxr_delete(resampler_);
        resampler_ = nullptr;
    }
    fd_ = -1;
}
