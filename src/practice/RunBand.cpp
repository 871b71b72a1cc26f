#include "practice/RunBand.h"

#include "platform/audio/BandSetup.h"
#include "platform/audio/EmulatedPc.h"

#include <cmath>

RunBand::RunBand(PortBus& bus, const ToneOutput& tone, const BandConditions& conditions, uint64_t runSeed,
                 int32_t toneHz)
{
    if (!conditions.any())
        return;
    pc_ = dynamic_cast<EmulatedPc*>(&bus);
    if (!pc_)
        return;
    BandSetup setup;
    setup.conditions = conditions;
    setup.seed = BandSeed(runSeed);
    setup.toneHz = toneHz;
    setup.wantedRms = WantedToneRms(tone);
    pc_->startBand(setup);
}

void RunBand::stop()
{
    if (pc_)
        pc_->stopBand();
    pc_ = nullptr;
}

float WantedToneRms(const ToneOutput& tone)
{
    if (!tone.fmEnabled)
        return BandSetup::kSpeakerFundamentalRms;
    // At full volume the FM voice is as loud as the speaker; the carrier's
    // total level attenuates it in steps of 0.75 dB.
    const int attenuation = tone.carrierLevel & 0x3F;
    return float(SpeakerVoice::kLevel * std::pow(10.0, -0.75 * attenuation / 20.0));
}
