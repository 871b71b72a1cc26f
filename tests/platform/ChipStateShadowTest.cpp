// A sound device that comes back gets a fresh renderer; the shadow of the
// chips' last state brings it where the program left the chips, so the next
// tone sounds as it would have on the old one.

#include "AudioAnalysis.h"

#include "platform/audio/ChipStateShadow.h"
#include "platform/audio/OfflineSoundSink.h"

#include <gtest/gtest.h>

namespace {

using namespace audiotest;

// Records what passes through into a shadow as well.
class ShadowedSink final : public SoundSink {
public:
    explicit ShadowedSink(SoundSink& inner) : inner_(inner) {}
    void submit(const ChipWrite& w) override
    {
        shadow.record(w);
        inner_.submit(w);
    }
    ChipStateShadow shadow;

private:
    SoundSink& inner_;
};

TEST(ChipStateShadow, AFreshRendererGivenTheShadowSoundsLikeTheOldOne)
{
    for (bool fm : {true, false}) {
        ManualClock clock;
        OfflineSoundSink original;
        ShadowedSink shadowed(original);
        EmulatedPc pc(clock, shadowed, 0x220);
        FmVoiceSetup timbre;
        timbre.modulatorLevel = 0x95;   // timbre 3: the modulator matters
        loadFmVoice(pc, 0x220, timbre);
        if (!fm) {
            pc.selectSoftEdges(8);   // a renderer setting is state as well
            speakerOn(pc, 1791);
            speakerOff(pc);
        }
        // The device comes back: a fresh renderer, the shadow replayed into it.
        OfflineSoundSink fresh;
        shadowed.shadow.replay(fresh, 0);
        EmulatedPc freshPc(clock, fresh, 0x220);

        // The next tone, on both: the program only keys it on and off.
        for (EmulatedPc* p : {&pc, &freshPc}) {
            clock.now = 100;
            if (fm) {
                fmKeyOn(*p, 0x220);
            } else {
                p->out(0x61, 0x03);   // the gate again, on the count loaded before
            }
            clock.now = 300;
            if (fm)
                fmKeyOff(*p, 0x220);
            else
                p->out(0x61, 0x00);
        }
        std::vector<float> a = original.renderUntil(400);
        std::vector<float> b = fresh.renderUntil(400);
        ASSERT_EQ(a.size(), b.size());
        const float threshold = fm ? 0.05f : 0.5f * SpeakerVoice::kLevel;
        std::vector<Mark> ma = findMarks(a, threshold, 48), mb = findMarks(b, threshold, 48);
        ASSERT_EQ(ma.size(), 1u) << "fm " << fm;
        ASSERT_EQ(mb.size(), 1u) << "fm " << fm << ": the fresh renderer is silent or different";
        EXPECT_NEAR(ma[0].startFrame, mb[0].startFrame, 2.0);
        EXPECT_NEAR(ma[0].endFrame, mb[0].endFrame, 2.0);
        if (!fm) {
            const size_t inRamp = 98 * kFramesPerMs;   // the ramp starts 4 ms before the edge
            EXPECT_NE(a[inRamp], 0.0f);
            EXPECT_EQ(b[inRamp], a[inRamp]) << "the soft edges replayed";
        }
        const size_t from = 100 * kFramesPerMs + 2400, to = 300 * kFramesPerMs - 480;
        EXPECT_NEAR(zeroCrossingHz(a, from, to), zeroCrossingHz(b, from, to), 0.5) << "same pitch";
        float peakA = 0.0f, peakB = 0.0f;
        for (size_t i = from; i < to; ++i) {
            peakA = std::max(peakA, std::fabs(a[i]));
            peakB = std::max(peakB, std::fabs(b[i]));
        }
        EXPECT_NEAR(peakA, peakB, 0.02f * peakA) << "same level and timbre";
    }
}

// A run's band goes on on the device that comes back; a band that went off
// stays off.
TEST(ChipStateShadow, TheBandOfARunInProgressComesBackWithTheDevice)
{
    for (bool stillOn : {true, false}) {
        SCOPED_TRACE(stillOn);
        ManualClock clock;
        OfflineSoundSink original;
        ShadowedSink shadowed(original);
        EmulatedPc pc(clock, shadowed, 0x220);
        BandSetup setup;
        setup.conditions = bandPreset(BandPreset::QuietBand);
        pc.startBand(setup);
        if (!stillOn)
            pc.stopBand();
        OfflineSoundSink fresh;
        shadowed.shadow.replay(fresh, 0);
        const std::vector<float> heard = fresh.renderUntil(100);
        float loudest = 0.0f;
        for (float x : heard)
            loudest = std::max(loudest, std::fabs(x));
        EXPECT_EQ(fresh.renderer().bandOn(), stillOn);
        EXPECT_EQ(loudest > 0.01f, stillOn) << "the band's noise in the silence";
    }
}

} // namespace
