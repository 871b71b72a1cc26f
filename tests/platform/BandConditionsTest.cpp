/*
 * Checks that band conditions survive being written to settings and read back, that values out of
 * range come back as the nearest limit, and that presets are recognised from their values and
 * names.
 */
#include "platform/IniFile.h"
#include "platform/audio/BandConditions.h"

#include <gtest/gtest.h>

namespace {

// Every field through the settings file and back, and a file with values out
// of range brought into them rather than handed to the sound.
TEST(BandConditionsSettings, RoundTripAndRanges)
{
    // A missing key reads as its default, so a field left at its default here would pass even if
    // it were never written.
    BandConditions c = bandPreset(BandPreset::Contest);
    c.flutter = true;
    c.flutterHz = 17;
    c.bandwidthHz = 300;
    IniFile ini;
    writeBandConditions(ini, c);
    EXPECT_EQ(readBandConditions(ini), c);

    ini.writeInteger(u"Bandbedingungen", u"Rauschabstand", 99);
    ini.writeInteger(u"Bandbedingungen", u"Bandbreite", 10);
    ini.writeInteger(u"Bandbedingungen", u"QRMStationen", 7);
    const BandConditions r = readBandConditions(ini);
    EXPECT_EQ(r.snrDb, BandConditions::kMaxSnrDb);
    EXPECT_EQ(r.bandwidthHz, BandConditions::kMinBandwidthHz);
    EXPECT_EQ(r.qrmStations, BandConditions::kMaxQrmStations);

    EXPECT_EQ(readBandConditions(IniFile()), BandConditions());
    EXPECT_FALSE(BandConditions().any());
}

TEST(BandConditionsSettings, PresetsAreTellable)
{
    for (int i = 0; i < kBandPresetCount; ++i) {
        const BandPreset p = BandPreset(i);
        EXPECT_EQ(bandPresetOf(bandPreset(p)), p);
        EXPECT_EQ(bandPresetFromName(bandPresetName(p)), p);
        EXPECT_EQ(bandPreset(p).any(), p != BandPreset::Clean);
    }
    // With the effects off, a changed level does not count: this still reads as Clean, while a
    // single dB more on BusyBand below matches no preset.
    BandConditions offWithLevels;
    offWithLevels.snrDb = -3;
    EXPECT_EQ(bandPresetOf(offWithLevels), BandPreset::Clean);
    BandConditions own = bandPreset(BandPreset::BusyBand);
    own.snrDb += 1;
    EXPECT_EQ(bandPresetOf(own), std::nullopt);
    EXPECT_EQ(bandPresetFromName("Contest"), BandPreset::Contest);
    EXPECT_EQ(bandPresetFromName("crowded"), std::nullopt);
}

} // namespace
