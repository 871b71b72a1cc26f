#pragma once
// The options of `quillbox-cli render` and their parsing.

#include "engine/ElementTiming.h"
#include "engine/ToneOutput.h"
#include "platform/audio/BandConditions.h"
#include "platform/audio/FmChip.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// The band conditions the command line gives: a preset and single
/// conditions, laid over the settings file's (or over none).
struct BandOptions {
    /// One condition as given: "off", or on with its first value and maybe
    /// its second (after a colon).
    struct Condition {
        bool on = false;
        int value = 0;
        std::optional<int> second;
    };
    std::optional<BandPreset> preset;   ///< --band
    std::optional<Condition> noise;     ///< --noise SNR_DB | off
    std::optional<int> bandwidthHz;     ///< --bandwidth HZ
    std::optional<Condition> qsb;       ///< --qsb DEPTH_DB[:PERIOD_S] | off
    std::optional<Condition> qrm;       ///< --qrm STATIONS[:LEVEL_DB] | off
    std::optional<Condition> qrn;       ///< --qrn PER_MINUTE[:LEVEL_DB] | off
    std::optional<Condition> flutter;   ///< --flutter HZ | off

    /// `base` with the preset and then every single condition given.
    BandConditions applyTo(BandConditions base) const;
};

struct RenderOptions {
    std::optional<std::string> text;       ///< --text
    std::optional<std::string> textFile;   ///< --text-file
    std::string outPath;                   ///< --out
    int16_t speedBpm = 200;                ///< --bpm, or --wpm × 5
    RhythmSettings rhythm;                 ///< --ratio, --dash, --char-space, --word-space, --farnsworth
    ToneSettings sound{false, 666, 4, 4, 15, 1};   ///< --tone, --fm, --timbre, --attack, --release, --volume
    std::optional<FmCore> fmCore;          ///< --fm-core (the renderer's default when not given)
    std::optional<int> softEdgesMs;        ///< --soft-edges: 0 hard, 2..8 the ramp of each speaker edge
    bool startSignal = false;              ///< --start-signal
    bool endSign = false;                  ///< --end-sign
    BandOptions band;                      ///< --band, --noise, --bandwidth, --qsb, --qrm, --qrn, --flutter
    std::optional<uint64_t> seed;          ///< --seed: the band's random draws
};

/// The outcome of parsing: options, a request for help, or an error text.
struct ParsedRender {
    RenderOptions options;
    bool help = false;
    std::string error;   ///< empty when the command line is good
};

/// Parses the arguments after "render".
ParsedRender ParseRenderOptions(const std::vector<std::string>& args);

/// The text of `quillbox-cli --help`.
std::string RenderUsage();
