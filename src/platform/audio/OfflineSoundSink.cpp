#include "platform/audio/OfflineSoundSink.h"

#include <algorithm>

void OfflineSoundSink::feed(int frames)
{
    Frames horizon = renderer_.horizon(frames);
    while (!pending_.empty()) {
        const ChipWrite& w = pending_.front();
        Frames due = Frames::fromMs(w.stampMs - originMs_);
        if (due >= horizon || !renderer_.schedule(w, due))
            break;
        pending_.pop_front();
    }
}

void OfflineSoundSink::render(Frames frames, std::vector<float>& out)
{
    int64_t left = frames.count();
    size_t at = out.size();
    out.resize(at + size_t(std::max<int64_t>(left, 0)));
    while (left > 0) {
        int block = int(std::min<int64_t>(left, SpeakerVoice::kMaxBlock));
        feed(block);
        renderer_.render(out.data() + at, block);
        at += size_t(block);
        left -= block;
    }
}

std::vector<float> OfflineSoundSink::renderUntil(TimeMs untilMs)
{
    std::vector<float> out;
    Frames end = Frames::fromMs(untilMs - originMs_);
    if (end > renderer_.cursor())
        render(end - renderer_.cursor(), out);
    return out;
}
