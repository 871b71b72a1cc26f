#pragma once
// The paddle on the key inputs: the levers the hub reports go through the
// keyer, and the keyer keys the hub, as the straight key does, so that the
// sidetone, the sampling, the decoder and the playback see its marks as they
// see a straight key's.
//
// The first mark starts at the lever edge itself; every later edge falls due
// on the keyer's own time, met by a one-shot call of the timer service, and
// is stamped with that time, not with the moment the call ran.

#include "keying/PaddleKeyer.h"
#include "platform/TimerService.h"
#include "platform/keyinput/KeyInputHub.h"

#include <QObject>

#include <functional>
#include <memory>

class PaddleKeying : public QObject {
    Q_OBJECT

public:
    /// `timing` gives the keyer's durations for the speed and rhythm set now;
    /// it is asked at every lever edge. GUI thread.
    PaddleKeying(TimerService& timers, KeyInputHub& hub, std::function<KeyerTiming()> timing,
                 QObject* parent = nullptr);
    ~PaddleKeying() override;

    /// A new mode ends what the keyer is keying: the key comes up at once.
    void setMode(KeyerMode mode);
    KeyerMode mode() const { return keyer_->mode(); }
    /// The dit lever keys dashes and the dah lever dots (for left hands).
    void setSwapLevers(bool swap) { swap_ = swap; }
    bool swapLevers() const { return swap_; }

    const PaddleKeyer& keyer() const { return *keyer_; }

private:
    void lever(KeyChannel channel, bool down, TimeMs atMs);
    void schedule();
    std::unique_ptr<PaddleKeyer> makeKeyer(KeyerMode mode);

    TimerService& timers_;
    KeyInputHub& hub_;
    std::function<KeyerTiming()> timing_;
    std::unique_ptr<PaddleKeyer> keyer_;
    TimerEventId pending_ = 0;
    bool swap_ = false;
};
