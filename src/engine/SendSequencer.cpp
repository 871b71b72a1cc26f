#include "engine/SendSequencer.h"

void FixedSettingsHost::FinishRun()
{
    if (sequencer)
        sequencer->FinishSequencer();
}

SendSequencer::SendSequencer(SequencerState& state, const ElementTiming& timing, const MorseTables& tables,
                             ToneOutput& tone, TFTimer& ftmTimer, TimerService& timers, SequencerHost& host)
    : s_(state), timing_(timing), tables_(tables), tone_(tone), timer_(ftmTimer), timers_(timers), host_(host)
{
}

void SendSequencer::setIntervalFor(int32_t durationMs)
{
    constexpr int32_t kLongest = 65535;
    if (durationMs <= 0) {
        s_.holdMs = 0;
        timer_.setInterval(0);   // stored as the timer's minimum
    } else if (durationMs > kLongest) {
        s_.holdMs = durationMs - kLongest;
        timer_.setInterval(uint16_t(kLongest));
    } else {
        s_.holdMs = 0;
        timer_.setInterval(uint16_t(durationMs));
    }
}

void SendSequencer::ftmTimerTimer()
{
    // The rest of a silence too long for one interval.
    if (s_.holdMs > 0) {
        int32_t part = s_.holdMs > 65535 ? 65535 : s_.holdMs;
        s_.holdMs -= part;
        timer_.setInterval(uint16_t(part));
        return;
    }

    // A. The start signal KA, then one element gap, one character gap and one
    // word gap of silence.
    if (s_.startSignalActive) {
        switch (s_.startStep) {
        case 1: case 5: case 9:
            setIntervalFor(timing_.dashMs);
            tone_.ToneOn();
            ++s_.startStep;
            return;
        case 3: case 7:
            setIntervalFor(timing_.dotMs);
            tone_.ToneOn();
            ++s_.startStep;
            return;
        case 2: case 4: case 6: case 8: case 10:
            setIntervalFor(timing_.elementGapMs);
            tone_.ToneOff();
            ++s_.startStep;
            return;
        case 11:
            setIntervalFor(timing_.charGapMs);
            ++s_.startStep;
            return;
        case 12:
            setIntervalFor(timing_.wordGapMs);
            ++s_.startStep;
            s_.runStartTime = RunClockDays(timers_);
            s_.startSignalActive = false;
            break;   // and on with the keying in this tick
        default:
            break;
        }
    }

    // B.
    if (!s_.sendEnabled)
        return;

    // C, D, E.
    if (s_.speedBpm < 1)
        s_.speedBpm = 1;
    else if (s_.speedBpm > 600)
        s_.speedBpm = 600;
    if (s_.timingDirty) {
        s_.timingDirty = false;
        host_.RecomputeTiming();
    }
    s_.toneHz = host_.toneSpinValue();

    // F. A sounding element ends; its element gap follows.
    if (s_.dotOn || s_.dashOn) {
        setIntervalFor(timing_.elementGapMs);
        tone_.ToneOff();
        s_.dotOn = false;
        s_.dashOn = false;
        return;
    }

    // G. Next element; at the end of the pattern, load the next character.
    ++s_.elementIndex;
    if (s_.elementIndex > s_.pattern.length) {
        s_.betweenChars = true;
        if (!s_.acceptChars) {
            s_.elementIndex = int16_t(s_.pattern.length + 1);
            return;
        }
        if (s_.wordSpaceSent) {
            s_.wordSpaceSent = false;
            s_.charTaken = true;
            s_.pattern = tables_.pattern(s_.nextChar);
            s_.elementIndex = 1;
            // The first element follows the word space at once.
        } else {
            if (!s_.skipCharGap)
                setIntervalFor(timing_.charGapMs);
            s_.charTaken = true;
            s_.pattern = tables_.pattern(s_.nextChar);
            s_.elementIndex = 0;
            return;
        }
    }

    // H. Start the element.
    s_.skipCharGap = false;
    if (s_.elementIndex < 1 || s_.elementIndex > s_.pattern.length)
        return;   // an empty pattern after a word space keys nothing
    switch (s_.pattern.at(s_.elementIndex)) {
    case '.':
        s_.betweenChars = false;
        setIntervalFor(timing_.dotMs);
        tone_.ToneOn();
        s_.dotOn = true;
        break;
    case '-':
        s_.betweenChars = false;
        setIntervalFor(timing_.dashMs);
        tone_.ToneOn();
        s_.dashOn = true;
        break;
    case '+':
        s_.betweenChars = false;
        setIntervalFor(timing_.charGapMs);
        break;
    case ' ':
        setIntervalFor(timing_.wordGapMs);
        s_.wordSpaceSent = true;
        break;
    default:
        break;
    }
}

bool SendSequencer::WaitForHandOver()
{
    // What is pending is handled first and the flags checked before waiting
    // for the next event, so that a slot that is already free costs no wait.
    for (bool first = true;; first = false) {
        if (first)
            timers_.processPending();
        else
            timers_.processMessages();
        if (s_.stopRequested) {
            s_.stopRequested = false;
            while (!s_.betweenChars)
                timers_.processMessages();
            host_.FinishRun();
            s_.nextChar = 0;
            s_.pattern = MorsePattern();
            s_.elementIndex = 0;
            timer_.setEnabled(false);
            s_.acceptChars = false;
            s_.charTaken = false;
            tone_.ToneOff();
            host_.AccountSentCharacter();
            return true;
        }
        if (s_.quitRequested) {
            tone_.ToneOff();
            host_.AccountSentCharacter();
            timer_.setEnabled(false);
            host_.QuitDuringRun();
            return true;
        }
        if (s_.charTaken)
            return false;
    }
}

void SendSequencer::StartProducer(uint16_t firstIntervalMs, bool withStartSignal)
{
    s_.dotOn = false;
    s_.dashOn = false;
    s_.wordSpaceSent = false;
    s_.skipCharGap = true;
    s_.nextChar = 0;
    s_.pattern = MorsePattern();
    s_.elementIndex = 0;
    s_.holdMs = 0;
    if (withStartSignal) {
        s_.startSignalActive = true;
        s_.startStep = 1;
    } else {
        // A run stopped during its start signal leaves the signal half keyed.
        // A listen button or the farewell keys only its own characters, not
        // the rest of that signal.
        s_.startSignalActive = false;
    }
    timer_.setEnabled(false);
    timer_.setInterval(firstIntervalMs);
    s_.acceptChars = true;
    s_.charTaken = true;
    s_.sendEnabled = true;
    timer_.setEnabled(true);
}

bool SendSequencer::SendChar(uint8_t code)
{
    if (WaitForHandOver())
        return true;
    s_.charTaken = false;
    s_.nextChar = code;
    return false;
}

void SendSequencer::FinishSequencer()
{
    timer_.setEnabled(false);
    s_.betweenChars = true;
    s_.acceptChars = false;
}

bool SendSequencer::RequestStop()
{
    s_.stopRequested = true;
    if (s_.betweenChars) {
        s_.nextChar = 0;
        s_.pattern = MorsePattern();
        return true;
    }
    return false;
}

void SendSequencer::Pause()
{
    while (!s_.betweenChars)
        timers_.processMessages();
    tone_.ToneOff();
    s_.sendEnabled = false;
    timer_.setEnabled(false);
}

void SendSequencer::Resume()
{
    timer_.setEnabled(true);
    s_.sendEnabled = true;
}

bool SendSequencer::KeyText(std::string_view text, bool withStartSignal, uint16_t firstIntervalMs)
{
    StartProducer(firstIntervalMs, withStartSignal);
    for (char c : text) {
        if (SendChar(uint8_t(c)))
            return false;
    }
    // Twice more with the last character left in the slot: the first hand-over
    // shows it loaded, the second shows it keyed completely (and its repeat
    // is never begun, because FinishRun stops the timer at once).
    for (int i = 0; i < 2; ++i) {
        if (WaitForHandOver())
            return false;
        s_.charTaken = false;
    }
    host_.FinishRun();
    return true;
}
