// The fast core: Woody's OPL3 emulator through its chip class, driven
// directly (AdPlug's wrapper around it is left out, as with the other core).
//
// The emulator keeps its sine and scaling tables at file scope and fills them
// whenever a chip is reset; every chip here runs at the same 49716 Hz, so a
// reset writes the values the tables already hold.

#include "platform/audio/FmChip.h"
#include "platform/audio/FmVoice.h"

#include <adplug/woodyopl.h>

namespace {

class WoodyChip final : public FmChip {
public:
    WoodyChip() { reset(); }
    void reset() override { chip_.adlib_init(FmVoice::kChipRateHz, 1, 2); }
    void write(uint16_t reg, uint8_t value) override { chip_.adlib_write(reg, value); }
    void generate(int16_t* out, int samples) override { chip_.adlib_getsample(out, samples); }

private:
    OPLChipClass chip_{};
};

} // namespace

std::unique_ptr<FmChip> makeWoodyChip()
{
    return std::make_unique<WoodyChip>();
}
