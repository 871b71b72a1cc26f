/*
 * Converts band conditions between presets, names and the settings file, and works out how high
 * their sound reaches. Presets are compared by value, so a preset is recognised from the settings
 * alone and is not stored by name. Both reading and writing the file pass through clamped(), which
 * keeps out-of-range numbers from crossing in either direction.
 */
#include "platform/audio/BandConditions.h"

#include "platform/IniFile.h"
#include "platform/audio/QrmStations.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

const QString kSection = QStringLiteral("Bandbedingungen");

// Indexed by the BandPreset value, so the order here must follow the enum.
constexpr std::array<std::string_view, kBandPresetCount> kPresetNames{"clean", "quiet", "busy", "contest"};

bool sameText(std::string_view a, std::string_view b)
{
    // The size test comes first because std::equal reads as many characters from b as a has. The
    // casts are needed because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

// Works on a copy and leaves the switches alone; levels behind a switch that is off are clamped
// too.
BandConditions BandConditions::clamped() const
{
    BandConditions c = *this;
    c.snrDb = std::clamp(c.snrDb, kMinSnrDb, kMaxSnrDb);
    c.bandwidthHz = std::clamp(c.bandwidthHz, kMinBandwidthHz, kMaxBandwidthHz);
    c.fadeDepthDb = std::clamp(c.fadeDepthDb, kMinFadeDepthDb, kMaxFadeDepthDb);
    c.fadePeriodS = std::clamp(c.fadePeriodS, kMinFadePeriodS, kMaxFadePeriodS);
    c.qrmStations = std::clamp(c.qrmStations, kMinQrmStations, kMaxQrmStations);
    c.qrmLevelDb = std::clamp(c.qrmLevelDb, kMinQrmLevelDb, kMaxQrmLevelDb);
    c.qrnPerMinute = std::clamp(c.qrnPerMinute, kMinQrnPerMinute, kMaxQrnPerMinute);
    c.qrnLevelDb = std::clamp(c.qrnLevelDb, kMinQrnLevelDb, kMaxQrnLevelDb);
    c.flutterHz = std::clamp(c.flutterHz, kMinFlutterHz, kMaxFlutterHz);
    return c;
}

// Fields not named in a preset keep the struct's defaults, so the quiet band still has a bandwidth
// of 500 Hz. bandPresetOf() compares those fields as well.
BandConditions bandPreset(BandPreset preset)
{
    switch (preset) {
    case BandPreset::Clean:
        break;
    case BandPreset::QuietBand:
        // A little hiss and a slow, shallow fade: the gaps are heard in noise.
        return {.noise = true, .snrDb = 15, .fading = true, .fadeDepthDb = 6, .fadePeriodS = 10};
    case BandPreset::BusyBand:
        return {.noise = true, .snrDb = 8,
                .fading = true, .fadeDepthDb = 10, .fadePeriodS = 8,
                .qrm = true, .qrmStations = 1, .qrmLevelDb = -6,
                .qrn = true, .qrnPerMinute = 10, .qrnLevelDb = -6};
    case BandPreset::Contest:
        return {.noise = true, .snrDb = 4,
                .fading = true, .fadeDepthDb = 12, .fadePeriodS = 6,
                .qrm = true, .qrmStations = 3, .qrmLevelDb = -3,
                .qrn = true, .qrnPerMinute = 20, .qrnLevelDb = 0};
    }
    return {};
}

std::optional<BandPreset> bandPresetOf(const BandConditions& conditions)
{
    for (int i = 0; i < kBandPresetCount; ++i) {
        const BandPreset p = BandPreset(i);
        // The other presets must match in every field, even behind a switch that is off: the quiet
        // band with qrnPerMinute at 30 instead of 20 is no preset, although qrn is false.
        const BandConditions c = bandPreset(p);
        // Clean is everything off, whatever the levels behind the switches.
        if (p == BandPreset::Clean ? !conditions.any() : c == conditions)
            return p;
    }
    return std::nullopt;
}

std::string_view bandPresetName(BandPreset preset)
{
    // There is no bounds check, so the preset must be one of the enumerated values.
    return kPresetNames[size_t(preset)];
}

// Takes the whole name in any case: "Busy" gives BusyBand, while "bus" gives nothing.
std::optional<BandPreset> bandPresetFromName(std::string_view name)
{
    for (int i = 0; i < kBandPresetCount; ++i)
        if (sameText(name, kPresetNames[size_t(i)]))
            return BandPreset(i);
    return std::nullopt;
}

BandConditions readBandConditions(const IniFile& ini)
{
    // A default-constructed object supplies the fallback for each key, which keeps the defaults in
    // one place, the struct.
    const BandConditions d;
    BandConditions c;
    c.noise = ini.readBool(kSection, u"Rauschen", d.noise);
    c.snrDb = ini.readInteger(kSection, u"Rauschabstand", d.snrDb);
    c.bandwidthHz = ini.readInteger(kSection, u"Bandbreite", d.bandwidthHz);
    c.fading = ini.readBool(kSection, u"Fading", d.fading);
    c.fadeDepthDb = ini.readInteger(kSection, u"FadingTiefe", d.fadeDepthDb);
    c.fadePeriodS = ini.readInteger(kSection, u"FadingPeriode", d.fadePeriodS);
    c.qrm = ini.readBool(kSection, u"QRM", d.qrm);
    c.qrmStations = ini.readInteger(kSection, u"QRMStationen", d.qrmStations);
    c.qrmLevelDb = ini.readInteger(kSection, u"QRMPegel", d.qrmLevelDb);
    c.qrn = ini.readBool(kSection, u"QRN", d.qrn);
    c.qrnPerMinute = ini.readInteger(kSection, u"QRNRate", d.qrnPerMinute);
    c.qrnLevelDb = ini.readInteger(kSection, u"QRNPegel", d.qrnLevelDb);
    c.flutter = ini.readBool(kSection, u"Flattern", d.flutter);
    c.flutterHz = ini.readInteger(kSection, u"FlatternHz", d.flutterHz);
    // Clamped only after everything is read, so a hand-edited Rauschabstand=50 arrives as 30.
    return c.clamped();
}

// The keys must stay the same as in readBandConditions(), or a saved setting would come back as
// its default. Levels are written even when their switch is off, so they survive until it is
// turned on again.
void writeBandConditions(IniFile& ini, const BandConditions& conditions)
{
    const BandConditions c = conditions.clamped();
    ini.writeBool(kSection, u"Rauschen", c.noise);
    ini.writeInteger(kSection, u"Rauschabstand", c.snrDb);
    ini.writeInteger(kSection, u"Bandbreite", c.bandwidthHz);
    ini.writeBool(kSection, u"Fading", c.fading);
    ini.writeInteger(kSection, u"FadingTiefe", c.fadeDepthDb);
    ini.writeInteger(kSection, u"FadingPeriode", c.fadePeriodS);
    ini.writeBool(kSection, u"QRM", c.qrm);
    ini.writeInteger(kSection, u"QRMStationen", c.qrmStations);
    ini.writeInteger(kSection, u"QRMPegel", c.qrmLevelDb);
    ini.writeBool(kSection, u"QRN", c.qrn);
    ini.writeInteger(kSection, u"QRNRate", c.qrnPerMinute);
    ini.writeInteger(kSection, u"QRNPegel", c.qrnLevelDb);
    ini.writeBool(kSection, u"Flattern", c.flutter);
    ini.writeInteger(kSection, u"FlatternHz", c.flutterHz);
}

// The wider of the two reaches counts, not their sum. With only noise on, a 600 Hz tone and a 500
// Hz filter give 600 + 250 = 850. Fading and flutter add nothing here, and the fields are used as
// they stand, without clamping.
int BandConditions::highestFrequencyHz(int toneHz) const
{
    int reach = 0;
    if (noise || qrn)
        reach = std::max(reach, bandwidthHz / 2);
    if (qrm)
        reach = std::max(reach, QrmStations::kMaxOffsetHz);
    return toneHz + reach;
}
