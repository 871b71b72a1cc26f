#include "platform/audio/FmChip.h"

#include "platform/audio/FmVoice.h"

#include <cctype>
#include <string>

// Each emulator's header brings its own macros and types, so each is
// included in a file of its own: FmChipNuked.cpp, FmChipWoody.cpp.
std::unique_ptr<FmChip> makeNukedChip();
std::unique_ptr<FmChip> makeWoodyChip();

std::string_view fmCoreName(FmCore core)
{
    return core == FmCore::Nuked ? "nuked" : "woody";
}

std::optional<FmCore> fmCoreFromName(std::string_view name)
{
    std::string lower;
    for (char c : name)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "woody")
        return FmCore::Woody;
    if (lower == "nuked")
        return FmCore::Nuked;
    return std::nullopt;
}

std::unique_ptr<FmChip> makeFmChip(FmCore core)
{
    return core == FmCore::Nuked ? makeNukedChip() : makeWoodyChip();
}
