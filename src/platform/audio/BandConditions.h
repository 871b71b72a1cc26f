#pragma once
// What the band does to the signal between the sound hardware and the ear:
// noise through the receiver's filter, slow fading (QSB), other stations
// (QRM), static crashes (QRN) and the fast flutter of polar paths. Each is
// switched on its own and has its own level; all off is the clean tone in
// silence the trainer always played, and then the sound is not touched at all.
//
// Kept in the settings file in a section of its own, after the designed ones:
//
//   [Bandbedingungen]
//   Rauschen=1            noise on (0/1)
//   Rauschabstand=6       signal-to-noise ratio in the filter's bandwidth, dB
//   Bandbreite=500        receiver filter, Hz, centred on the tone
//   Fading=1              slow fading on (0/1)
//   FadingTiefe=12        its depth, dB
//   FadingPeriode=8       its typical period, s
//   QRM=1                 other stations on (0/1)
//   QRMStationen=2        how many (1..3)
//   QRMPegel=-6           their level against the wanted signal, dB
//   QRN=0                 static crashes on (0/1)
//   QRNRate=20            crashes per minute
//   QRNPegel=0            their peak against the wanted signal, dB
//   Flattern=0            flutter on (0/1)
//   FlatternHz=10         its rate, Hz
//
// Missing keys take the defaults below; values outside their range are
// brought into it.

#include <cstdint>
#include <optional>
#include <string_view>

class IniFile;

struct BandConditions {
    // Ranges of the single settings (the dialog's and the command line's).
    static constexpr int kMinSnrDb = -10, kMaxSnrDb = 30;
    static constexpr int kMinBandwidthHz = 250, kMaxBandwidthHz = 3000;
    static constexpr int kMinFadeDepthDb = 1, kMaxFadeDepthDb = 30;
    static constexpr int kMinFadePeriodS = 1, kMaxFadePeriodS = 60;
    static constexpr int kMinQrmStations = 1, kMaxQrmStations = 3;
    static constexpr int kMinQrmLevelDb = -30, kMaxQrmLevelDb = 6;
    static constexpr int kMinQrnPerMinute = 1, kMaxQrnPerMinute = 300;
    static constexpr int kMinQrnLevelDb = -30, kMaxQrnLevelDb = 10;
    static constexpr int kMinFlutterHz = 2, kMaxFlutterHz = 30;

    bool noise = false;
    int snrDb = 10;
    int bandwidthHz = 500;

    bool fading = false;
    int fadeDepthDb = 10;
    int fadePeriodS = 8;

    bool qrm = false;
    int qrmStations = 1;
    int qrmLevelDb = -6;

    bool qrn = false;
    int qrnPerMinute = 20;
    int qrnLevelDb = 0;

    bool flutter = false;
    int flutterHz = 10;

    /// Anything switched on: only then does the band stage run.
    bool any() const { return noise || fading || qrm || qrn || flutter; }

    /// The highest frequency of a run's sound at `toneHz` in this band: the
    /// tone, and above it half the receiver's filter for the noise and the
    /// crashes, or the farthest other station for the interference.
    int highestFrequencyHz(int toneHz) const;

    /// Every value brought into its range.
    BandConditions clamped() const;

    bool operator==(const BandConditions&) const = default;
};

/// Ready-made conditions, from the clean tone to a crowded contest.
enum class BandPreset : uint8_t { Clean, QuietBand, BusyBand, Contest };
inline constexpr int kBandPresetCount = 4;

BandConditions bandPreset(BandPreset preset);
/// The preset these conditions are exactly, if any.
std::optional<BandPreset> bandPresetOf(const BandConditions& conditions);
/// "clean", "quiet", "busy", "contest": the names the command line takes.
std::string_view bandPresetName(BandPreset preset);
std::optional<BandPreset> bandPresetFromName(std::string_view name);

BandConditions readBandConditions(const IniFile& ini);
void writeBandConditions(IniFile& ini, const BandConditions& conditions);
