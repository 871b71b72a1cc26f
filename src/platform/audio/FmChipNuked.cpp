// The cycle-exact core: Nuked OPL3 through its C interface.

#include "platform/audio/FmChip.h"
#include "platform/audio/FmVoice.h"

extern "C" {
#include <adplug/nukedopl.h>
}

namespace {

class NukedChip final : public FmChip {
public:
    NukedChip() { reset(); }
    void reset() override { OPL3_Reset(&chip_, FmVoice::kChipRateHz); }
    void write(uint16_t reg, uint8_t value) override { OPL3_WriteReg(&chip_, reg, value); }
    void generate(int16_t* out, int samples) override
    {
        // OPL3_Generate fills a left and right pair per call. Only the left is kept, so 64 samples
        // take 64 calls and fill 64 entries of out.
        int16_t frame[2];
        for (int i = 0; i < samples; ++i) {
            OPL3_Generate(&chip_, frame);
            out[i] = frame[0];
        }
    }

private:
    opl3_chip chip_{};
};

} // namespace

// Stands outside the unnamed namespace so that the declaration in FmChip.cpp can link to it.
std::unique_ptr<FmChip> makeNukedChip()
{
    return std::make_unique<NukedChip>();
}
