#include "keying/SamplingLoop.h"

#include "keying/KeyDecoder.h"
#include "keying/KeyedRun.h"

#include <algorithm>

void SamplingLoop::arm(bool keyDown)
{
    sinceEventTicks = 0;
    elementTicks = 0;
    idleTicks = 0;
    longGap = false;
    sendModeStopRequest = false;
    finished_ = false;
    ticking_ = false;
    fullReported_ = false;
    countedToMs_ = 0;
    waitingForRelease_ = keyDown;
    lastPortByte = kKeyUpByte;
}

int32_t SamplingLoop::recordingCap() const
{
    // Widened: in 16 bits the product wraps negative above a threshold of
    // 4681 ms, which a key held for half a minute can produce.
    return 7 * int32_t(decoder_.dashThreshold);
}

void SamplingLoop::record(int32_t durationMs)
{
    if (!run_.recordTransition(std::min(durationMs, recordingCap())) && !fullReported_) {
        fullReported_ = true;
        hooks_.recordingFull();
    }
}

void SamplingLoop::keyEdge(bool down, TimeMs atMs)
{
    if (finished_)
        return;
    const uint16_t x = down ? kKeyDownByte : kKeyUpByte;
    if (waitingForRelease_) {
        // The release of a key held at the start: from here on the key is up
        // and the next key-down is the first event.
        if (!down)
            waitingForRelease_ = false;
        return;
    }
    if (!ticking_) {
        if (down) {
            // The first key-down: the ticks start here.
            countedToMs_ = atMs;
            ticking_ = true;
        } else if (!sendModeStopRequest) {
            return;   // armed with the key up: nothing has happened yet
        }
        pass(x);
        return;
    }
    if (atMs >= countedToMs_) {
        advanceTo(atMs);
        if (!finished_)
            pass(x);
        return;
    }
    // The edge reached the window after ticks later than it had been counted:
    // those milliseconds belong to the interval that the edge begins.
    const int32_t late = int32_t(std::min<TimeMs>(countedToMs_ - atMs, sinceEventTicks));
    sinceEventTicks -= late;
    elementTicks -= std::min(late, elementTicks);
    idleTicks -= std::min(late, idleTicks);
    pass(x);
    sinceEventTicks += late;
    elementTicks += late;
    idleTicks += late;
}

void SamplingLoop::tick(TimeMs atMs)
{
    if (ticking_ && !finished_)
        advanceTo(atMs);
}

void SamplingLoop::advanceTo(TimeMs atMs)
{
    while (countedToMs_ < atMs && !finished_) {
        ++countedToMs_;
        tickStep();
    }
}

void SamplingLoop::tickStep()
{
    ++sinceEventTicks;
    ++idleTicks;
    ++elementTicks;
    // The timeout, only while the key is not held: 2 × the threshold,
    // widened like the recording cap.
    // After the end button the port byte is cleared to force the last pass;
    // a timeout falling due before it is that pass, with the key as it was.
    const uint16_t byte = sendModeStopRequest ? byteBeforeEnd_ : lastPortByte;
    longGap = byte != kKeyDownByte && sinceEventTicks > 2 * int32_t(decoder_.dashThreshold);
    hooks_.liveStep();
    if (longGap)
        pass(byte);
}

void SamplingLoop::pass(uint16_t x)
{
    if (x != lastPortByte) {
        if (sendModeStopRequest)
            run_.recordFinal(std::min(elementTicks, recordingCap()));   // the last pass
        else
            record(elementTicks);
        elementTicks = 0;
    }
    lastPortByte = x;
    const bool keyUp = (x & kKeyBit) != 0;
    if (!keyUp) {
        hooks_.ToneOn();
        hooks_.startTicks(countedToMs_);
    } else {
        hooks_.ToneOff();
    }
    decoder_.pass(keyUp, sinceEventTicks, longGap);
    sinceEventTicks = 0;
    if (!longGap)
        idleTicks = 0;
    if (idleTicks > 0x7FFFFFF5)
        idleTicks = 0;
    if (sendModeStopRequest)
        finished_ = true;
}

size_t SamplingLoop::requestEnd()
{
    run_.recordFinal(std::min(elementTicks, recordingCap()));
    sendModeStopRequest = true;
    byteBeforeEnd_ = lastPortByte;
    lastPortByte = 0;   // the next pass sees a transition, whatever the key
    return run_.size() - 1;
}

bool SamplingLoop::finishPass(bool keyDown)
{
    if (!finished_ && sendModeStopRequest)
        pass(keyDown ? kKeyDownByte : kKeyUpByte);
    return finished_;
}
