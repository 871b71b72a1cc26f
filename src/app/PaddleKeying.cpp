/*
 * Turns lever edges from the hub into keyer marks and sends those back to the hub. lever() feeds
 * the keyer, then schedule() arms one timer call for the keyer's next due time. That call advances
 * the keyer and arms the next one.
 */
#include "app/PaddleKeying.h"

#include "platform/TimerService.h"

PaddleKeying::PaddleKeying(TimerService& timers, KeyInputHub& hub, std::function<KeyerTiming()> timing,
                           QObject* parent)
    : QObject(parent), timers_(timers), hub_(hub), timing_(std::move(timing)),
      keyer_(makeKeyer(KeyerMode::IambicB))
{
    connect(&hub_, &KeyInputHub::leverEdge, this, &PaddleKeying::lever);
}

PaddleKeying::~PaddleKeying()
{
    // The pending call captures this and must not outlive it.
    timers_.killEvent(pending_);
}

std::unique_ptr<PaddleKeyer> PaddleKeying::makeKeyer(KeyerMode mode)
{
    return std::make_unique<PaddleKeyer>(mode, timing_ ? timing_() : KeyerTiming{},
                                         [this](bool down, int64_t atMs) { hub_.keyerKey(down, atMs); });
}

void PaddleKeying::setMode(KeyerMode mode)
{
    if (mode == keyer_->mode())
        return;
    timers_.killEvent(pending_);
    pending_ = 0;
    // The old keyer is about to go and could no longer let its key up.
    if (keyer_->keyDown())
        hub_.keyerKey(false, timers_.nowMs());
    keyer_ = makeKeyer(mode);
    // Levers held over the change go on with the new mode.
    for (KeyChannel channel : {KeyChannel::Dit, KeyChannel::Dah})
        if (hub_.leverDown(channel))
            lever(channel, true, timers_.nowMs());
}

void PaddleKeying::lever(KeyChannel channel, bool down, TimeMs atMs)
{
    // With swap_ set, Dit gives true != true, so the dah lever.
    const bool dit = (channel == KeyChannel::Dit) != swap_;
    if (timing_)
        keyer_->setTiming(timing_());
    keyer_->lever(dit ? Lever::Dit : Lever::Dah, down, atMs);
    schedule();
}

void PaddleKeying::schedule()
{
    timers_.killEvent(pending_);
    pending_ = 0;
    const std::optional<int64_t> due = keyer_->nextDueMs();
    if (!due)
        return;
    // A call due at 1000 that runs at 1007 still advances the keyer to 1000.
    pending_ = timers_.callAt(*due, [this, at = *due] {
        pending_ = 0;
        keyer_->advance(at);
        schedule();
    });
}
