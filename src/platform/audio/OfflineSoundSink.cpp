/*
 * Turns time-stamped chip writes into sound frames. Writes wait in pending_ until feed() passes
 * them to the renderer, just before the block about to be rendered. Without a consumer, frames are
 * made when render() or renderUntil() asks for them; with one, submit() itself renders whole
 * blocks and renderUntil() delivers the remainder.
 */
#include "platform/audio/OfflineSoundSink.h"

#include <algorithm>

// Leaves pending_ alone, so writes not yet scheduled still sound in the stream the consumer gets.
void OfflineSoundSink::streamTo(BlockConsumer consumer)
{
    consumer_ = std::move(consumer);
    log_.clear();
    log_.shrink_to_fit();
}

void OfflineSoundSink::submit(const ChipWrite& write)
{
    pending_.push_back(write);
    if (!consumer_) {
        log_.push_back(write);
        return;
    }
    // Writes come in time order: nothing later can be due before this one,
    // so every block that ends a look-ahead before it is final.
    stream(Frames::fromMs(write.stampMs - originMs_) - AudioRenderer::kLookahead);
}

void OfflineSoundSink::stream(Frames upTo)
{
    // Whole blocks only: a shorter remainder waits for a later write or renderUntil().
    while (renderer_.cursor() + Frames(kStreamBlock) <= upTo) {
        block_.resize(size_t(kStreamBlock));
        renderInto(block_.data(), kStreamBlock);
        consumer_(block_.data(), block_.size());
    }
}

void OfflineSoundSink::feed(int frames)
{
    Frames horizon = renderer_.horizon(frames);
    while (!pending_.empty()) {
        const ChipWrite& w = pending_.front();
        Frames due = Frames::fromMs(w.stampMs - originMs_);
        // A write at or past the horizon, or refused by schedule(), stays in front and is tried
        // again before the next block, which keeps the order.
        if (due >= horizon || !renderer_.schedule(w, due))
            break;
        pending_.pop_front();
    }
}

void OfflineSoundSink::render(Frames frames, std::vector<float>& out)
{
    const size_t at = out.size();
    out.resize(at + size_t(std::max<int64_t>(frames.count(), 0)));
    renderInto(out.data() + at, frames.count());
}

void OfflineSoundSink::renderInto(float* out, int64_t frames)
{
    while (frames > 0) {
        // A kStreamBlock takes 16 passes, each feeding its writes before rendering.
        int block = int(std::min<int64_t>(frames, SpeakerVoice::kMaxBlock));
        feed(block);
        renderer_.render(out, block);
        out += block;
        frames -= block;
    }
}

std::vector<float> OfflineSoundSink::renderUntil(TimeMs untilMs)
{
    std::vector<float> out;
    Frames end = Frames::fromMs(untilMs - originMs_);
    if (consumer_) {
        stream(end);
        if (end > renderer_.cursor()) {
            // Fewer than kStreamBlock frames remain; render() appends, so the old block must go
            // first.
            block_.clear();
            render(end - renderer_.cursor(), block_);
            consumer_(block_.data(), block_.size());
        }
        return out;
    }
    if (end > renderer_.cursor())
        render(end - renderer_.cursor(), out);
    return out;
}
