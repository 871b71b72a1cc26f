/*
 * Keeps the counts, times, speed and read-along line of a run. AccountSentCharacter() works one
 * character behind the slot: it enters lastChar, then moves nextChar into lastChar for the next
 * call. On the way it updates elapsed and lets applyVariation() change the speed.
 */
#include "practice/RunBookkeeping.h"

#include "practice/CharacterPool.h"

#include <cmath>

void RunBookkeeping::startRun()
{
    characterCount = 0;
    groupCount = 0;
    // With 0 here, the first accounting call enters no character and only picks up the slot.
    lastChar = 0;
    ReadAlongLine.clear();
}

int32_t RunBookkeeping::SecondsOf(double elapsedDays)
{
    return int32_t(std::trunc(86400.0 * elapsedDays + 0.5));
}

int32_t RunBookkeeping::AchievedSpeed(int32_t characters, double elapsedDays, bool wpm)
{
    // Written as a negation so that a NaN also gives 0.
    if (!(elapsedDays > 0.0))
        return 0;
    const double perMinute = double(characters) / elapsedDays / 1440.0;
    return int32_t(std::trunc((wpm ? perMinute / 5.0 : perMinute) + 0.5));
}

int16_t RunBookkeeping::VariedSpeed(SpeedVariation mode, int32_t seconds, int16_t base, int16_t target,
                                    int16_t intervalSec, int16_t current)
{
    const int32_t interval = intervalSec < 1 ? 1 : intervalSec;
    // Rises in a straight line and stays at the target: from 60 to 100 with an interval of 600,
    // 150 seconds give 60 + 150 * 40 / 600 = 70. A speed already at or above the target is left
    // alone.
    if (mode == SpeedVariation::Once) {
        if (current >= target)
            return current;
        int32_t v = base + (seconds * (target - base)) / interval;
        if (v > target)
            v = target;
        return int16_t(v);
    }
    if (mode == SpeedVariation::Continuous) {
        // Even phases climb from base to target and odd ones return. From 60 to 100 with an
        // interval of 60, both 30 and 90 seconds give 80, and 120 seconds give 60 again.
        const int32_t phase = seconds / interval;
        const int16_t r = int16_t(seconds % interval);
        int32_t v = (phase % 2 == 1) ? target - ((target - base) * r) / interval
                                     : base + ((target - base) * r) / interval;
        if (v < 10)
            v = 10;
        if (v > 600)
            v = 600;
        return int16_t(v);
    }
    return current;
}

int32_t RunBookkeeping::updateSeconds(double nowDays)
{
    elapsed = nowDays - state_.runStartTime;
    return SecondsOf(elapsed);
}

void RunBookkeeping::applyVariation(double nowDays, int16_t baseBpm)
{
    // The speed changes only while a space is in the slot, so it stays the same within a word.
    if (variation == SpeedVariation::Off || state_.nextChar != ' ')
        return;
    if (variation == SpeedVariation::Once && state_.speedBpm >= variationTargetBpm)
        return;
    const int32_t seconds = updateSeconds(nowDays);
    state_.speedBpm = VariedSpeed(variation, seconds, baseBpm, variationTargetBpm, variationIntervalSec,
                                  state_.speedBpm);
    display_.showSetSpeed(ShownSpeed(state_.speedBpm, wpmMode));
    state_.timingDirty = true;
}

void RunBookkeeping::AccountSentCharacter(double nowDays, int16_t baseBpm)
{
    uint8_t last = lastChar;
    const uint8_t slot = state_.nextChar;

    if (last == ' ')
        ++groupCount;
    if (last > ' ') {
        characterCount += tables_.weight(last);
        display_.showCharacterCount(characterCount);
        display_.showGroupCount(groupCount);
        const int32_t seconds = updateSeconds(nowDays);
        display_.showSeconds(seconds);
        if (elapsed > 0.0)
            display_.showAchievedSpeed(AchievedSpeed(characterCount, elapsed, wpmMode));
    }
    applyVariation(nowDays, baseBpm);
    if (readAlong == ReadAlongMode::AfterEachWord && last == ' ')
        display_.showReadAlong(ReadAlongLine);

    if (last == 0)
        last = 1;
    // Done after the group test above, so a CR is logged as a space but does not count a group. A
    // line feed falls under the next test and is dropped, so CR LF leaves one space.
    if (last == '\r')
        last = ' ';
    if (last < ' ') {
        lastChar = slot;
        return;
    }

    log_.recordKeyed(last);

    if (IsProsignCharacter(last))
        ReadAlongLine += ProsignNotation(last);
    else if (last >= 'A' && last <= 'Z')
        ReadAlongLine += char(last - 'A' + 'a');
    else
        ReadAlongLine += char(last);
    if (ReadAlongLine.size() > kReadAlongKeep)
        ReadAlongLine.erase(0, ReadAlongLine.size() - kReadAlongKeep);
    if (readAlong == ReadAlongMode::EachCharacter)
        display_.showReadAlong(ReadAlongLine);

    // If the slot has not changed, a second call enters the slot's own character; this is how the
    // last character of a run gets accounted.
    lastChar = slot;
}

std::string ReadAlongDisabledText(bool englishUi)
{
    return englishUi ? " -- DISABLED -- " : " -- GESPERRT -- ";
}
