#include "platform/audio/AudioRenderer.h"

AudioRenderer::AudioRenderer() : fmBlock_(SpeakerVoice::kMaxBlock, 0.0f) {}

bool AudioRenderer::schedule(const ChipWrite& write, Frames dueAt)
{
    Frames applyAt = std::max(dueAt, lastApplyAt_);
    ScheduledWrite s{write, dueAt, applyAt};
    bool taken = isSpeakerPort(write.port) ? speaker_.schedule(s) : fm_.schedule(s);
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
        out += block;
        frames -= block;
        cursor_ += Frames(block);
    }
}
