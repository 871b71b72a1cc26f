#pragma once
// The options of `quillbox-cli render` and their parsing.

#include "engine/ElementTiming.h"
#include "engine/ToneOutput.h"
#include "platform/audio/FmChip.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct RenderOptions {
    std::optional<std::string> text;       ///< --text
    std::optional<std::string> textFile;   ///< --text-file
    std::string outPath;                   ///< --out
    int16_t speedBpm = 200;                ///< --bpm, or --wpm × 5
    RhythmSettings rhythm;                 ///< --ratio, --dash, --char-space, --word-space, --farnsworth
    ToneSettings sound{false, 666, 4, 4, 15, 1};   ///< --tone, --fm, --timbre, --attack, --release, --volume
    std::optional<FmCore> fmCore;          ///< --fm-core (the renderer's default when not given)
    bool startSignal = false;              ///< --start-signal
    bool endSign = false;                  ///< --end-sign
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
