#include "app/DesignFonts.h"

#include <QFontMetrics>

QString designFamily(DesignFont family)
{
    switch (family) {
    case DesignFont::System: return QStringLiteral("Liberation Sans");
    case DesignFont::Fixedsys: return QStringLiteral("DejaVu Sans Mono");
    case DesignFont::TimesNewRoman: return QStringLiteral("Liberation Serif");
    case DesignFont::CourierNew: return QStringLiteral("Liberation Mono");
    case DesignFont::Arial: return QStringLiteral("Liberation Sans");
    }
    return {};
}

namespace {

QFont makeFont(DesignFont family, int pixelSize, bool bold, bool italic)
{
    QFont f(designFamily(family));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setStyleHint(family == DesignFont::Fixedsys || family == DesignFont::CourierNew
                       ? QFont::TypeWriter
                       : family == DesignFont::TimesNewRoman ? QFont::Serif : QFont::SansSerif);
    // Keep the designed pixel sizes exact: no hinting that changes widths.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// The old bitmap fonts (System, Fixedsys) were measured by their cell, which
// includes generous leading; their replacements get fixed sizes chosen by
// eye and by the boxes the texts must fit (see the header).
int bitmapFontPixels(DesignFont family, int designPx)
{
    if (family == DesignFont::System) {
        if (designPx >= 17)
            return 13;
        return designPx;
    }
    // Fixedsys
    if (designPx >= 17)
        return 13;
    return 11;
}

} // namespace

QFont designFont(DesignFont family, int designPx, bool bold, bool italic)
{
    if (family == DesignFont::System || family == DesignFont::Fixedsys)
        return makeFont(family, bitmapFontPixels(family, designPx), bold, italic);

    // The largest pixel size whose line height does not exceed the design.
    int px = designPx;
    while (px > 6) {
        QFont f = makeFont(family, px, bold, italic);
        if (QFontMetrics(f).height() <= designPx)
            return f;
        --px;
    }
    return makeFont(family, px, bold, italic);
}
