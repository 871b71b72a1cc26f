/*
 * Plays a keyed run by loading a countdown with each interval and pumping until the ticks have
 * counted it down or a stop is set.
 */
#include "keying/KeyedRunPlayer.h"

void KeyedRunPlayer::wait(const Hooks& hooks)
{
    if (hooks.countdownStarted)
        hooks.countdownStarted(playbackCountdown);
    do {
        hooks.pump();
    } while (!(playbackCountdown < 1 || playbackCountdown > 60000 || playbackStop));
}

void KeyedRunPlayer::play(const KeyedRun& run, const Hooks& hooks)
{
    playbackStop = false;
    playing_ = true;
    const size_t n = run.size();
    // With n = 4, entries 1 and 2 are played and the repeat in entry 3 is left out.
    for (size_t i = 1; i + 1 < n;) {
        hooks.toneOn();
        playbackCountdown = uint16_t(run[i]);
        wait(hooks);
        hooks.toneOff();
        if (playbackStop)
            break;
        ++i;
        playbackCountdown = uint16_t(run[i]);
        wait(hooks);
        if (playbackStop)
            break;
        ++i;
    }
    hooks.toneOff();
    playing_ = false;
}
