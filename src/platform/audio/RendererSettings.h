#pragma once
// The sound renderer's own settings in the settings file, section "Klang"
// after the designed ones: which emulator plays the FM chip.
//
//   [Klang]
//   FM-Emulator=woody      (or nuked: the cycle-exact chip, thirty times dearer)
//
// A missing or unknown value gives the default, Woody's emulator.

#include "platform/audio/FmChip.h"

class IniFile;

struct RendererSettings {
    FmCore fmCore = FmCore::Woody;
    bool operator==(const RendererSettings&) const = default;
};

RendererSettings readRendererSettings(const IniFile& ini);
void writeRendererSettings(IniFile& ini, const RendererSettings& settings);
