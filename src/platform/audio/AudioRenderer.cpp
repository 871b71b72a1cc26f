/*
 * Queues chip writes by port and renders them block by block into one stream. The speaker fills
 * the buffer, the FM voice is added, and the band stage then works on the sum in place. cursor_
 * links the parts, as write times become block offsets by subtracting it.
 */
#include "platform/audio/AudioRenderer.h"

AudioRenderer::AudioRenderer() : fmBlock_(SpeakerVoice::kMaxBlock, 0.0f), bandWrites_(kBandWriteCapacity) {}

bool AudioRenderer::schedule(const ChipWrite& write, Frames dueAt)
{
    // Apply times never run backwards across the three queues: after a write applied at 480, one
    // due at 470 also gets 480.
    Frames applyAt = std::max(dueAt, lastApplyAt_);
    ScheduledWrite s{write, dueAt, applyAt};
    bool taken = isBandPort(write.port) ? bandWrites_.push(s)
                 : isSpeakerPort(write.port) ? speaker_.schedule(s)
                                             : fm_.schedule(s);
    // A refused write leaves lastApplyAt_ alone, so it cannot delay later ones.
    if (taken)
        lastApplyAt_ = applyAt;
    return taken;
}

void AudioRenderer::render(float* out, int frames)
{
    while (frames > 0) {
        int block = std::min(frames, SpeakerVoice::kMaxBlock);
        speaker_.render(out, block, timing_);
        fm_.render(fmBlock_.data(), block, timing_);
        for (int i = 0; i < block; ++i)
            out[i] += fmBlock_[size_t(i)];
        // Off and with nothing to switch it on, the stage is not even looked at.
        if (band_.on() || !bandWrites_.empty())
            renderBand(out, block);
        out += block;
        frames -= block;
        // Advances last, because renderBand() measures offsets from the block's start.
        cursor_ += Frames(block);
    }
}

void AudioRenderer::renderBand(float* out, int block)
{
    int done = 0;
    while (done < block) {
        int upTo = block;
        while (!bandWrites_.empty()) {
            const ScheduledWrite* w = &bandWrites_.front();
            const int64_t at = (w->applyAt - cursor_).count();
            if (at > done) {
                // Compared in 64 bits, since a write may lie far beyond the block.
                upTo = int(std::min<int64_t>(at, block));
                break;
            }
            if (w->write.port == ChipPort::RenderBandSetup)
                band_.takeSetupByte(w->write.value);
            else
                band_.takeSwitch(w->write.value);
            bandWrites_.pop();
        }
        band_.process(out + done, upTo - done);
        done = upTo;
    }
}
