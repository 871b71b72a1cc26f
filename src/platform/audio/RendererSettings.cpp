#include "platform/audio/RendererSettings.h"

#include "platform/IniFile.h"

namespace {

const QString kSection = QStringLiteral("Klang");
const QString kFmCoreKey = QStringLiteral("FM-Emulator");

} // namespace

RendererSettings readRendererSettings(const IniFile& ini)
{
    RendererSettings s;
    const QString name = ini.readString(kSection, kFmCoreKey, QString());
    if (std::optional<FmCore> core = fmCoreFromName(name.trimmed().toStdString()))
        s.fmCore = *core;
    return s;
}

void writeRendererSettings(IniFile& ini, const RendererSettings& settings)
{
    const std::string_view name = fmCoreName(settings.fmCore);
    ini.writeString(kSection, kFmCoreKey, QString::fromLatin1(name.data(), qsizetype(name.size())));
}
