#pragma once
// The sound renderer's own settings in the settings file, section "Klang"
// after the designed ones: which emulator plays the FM chip, and whether the
// speaker's edges are softened.
//
//   [Klang]
//   FM-Emulator=woody      (or nuked: the cycle-exact chip, thirty times dearer)
//   WeicheFlanken=0        (or 2..8: each speaker edge a ramp of that many ms)
//
// A missing or unknown value gives the default: Woody's emulator, hard edges.
// A ramp outside 2..8 ms is taken as the nearest of them.

#include "platform/audio/FmChip.h"

#include <cstdint>

class IniFile;

struct RendererSettings {
    /// The ramp of soft edges a user gets on switching them on.
    static constexpr int kDefaultSoftEdgesMs = 5;

    FmCore fmCore = FmCore::Woody;
    int softEdgesMs = 0;   ///< 0: hard edges; else 2..8
    bool operator==(const RendererSettings&) const = default;
};

/// 0 stays 0 (off); any other length is brought into 2..8 ms.
int clampSoftEdgesMs(int32_t ms);

RendererSettings readRendererSettings(const IniFile& ini);
void writeRendererSettings(IniFile& ini, const RendererSettings& settings);
