/*
 * Carries the renderer's settings between a RendererSettings value and the settings file. Both
 * directions pass the ramp length through clampSoftEdgesMs, so an odd number in the file and one
 * from a caller end up in the same range.
 */
#include "platform/audio/RendererSettings.h"

#include "platform/IniFile.h"
#include "platform/audio/SpeakerVoice.h"

#include <algorithm>

namespace {

const QString kSection = QStringLiteral("Klang");
const QString kFmCoreKey = QStringLiteral("FM-Emulator");
const QString kSoftEdgesKey = QStringLiteral("WeicheFlanken");

} // namespace

int clampSoftEdgesMs(int32_t ms)
{
    // Tested before the clamp, which would turn 0 or a negative length into the shortest ramp
    // instead of hard edges.
    if (ms <= 0)
        return 0;
    return std::clamp<int32_t>(ms, SpeakerVoice::kMinSoftEdgeMs, SpeakerVoice::kMaxSoftEdgeMs);
}

RendererSettings readRendererSettings(const IniFile& ini)
{
    RendererSettings s;
    const QString name = ini.readString(kSection, kFmCoreKey, QString());
    if (std::optional<FmCore> core = fmCoreFromName(name.trimmed().toStdString()))
        s.fmCore = *core;
    s.softEdgesMs = clampSoftEdgesMs(ini.readInteger(kSection, kSoftEdgesKey, 0));
    return s;
}

void writeRendererSettings(IniFile& ini, const RendererSettings& settings)
{
    const std::string_view name = fmCoreName(settings.fmCore);
    ini.writeString(kSection, kFmCoreKey, QString::fromLatin1(name.data(), qsizetype(name.size())));
    ini.writeInteger(kSection, kSoftEdgesKey, clampSoftEdgesMs(settings.softEdgesMs));
}
