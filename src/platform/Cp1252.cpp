/*
 * Converts between Windows-1252 bytes and Unicode text, and tells UTF-8 files from code page
 * files. A single table serves both directions: toUnicode indexes it and fromUnicode searches it.
 * The encoders and the two checks for characters without a byte all walk the text through
 * forEachCharacter, so they agree on what one character is.
 */
#include "platform/Cp1252.h"

#include <array>

namespace cp1252 {
namespace {

// 0x80..0x9F, the only bytes that differ from Latin-1. The unassigned bytes
// carry their own value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Serves both QByteArray and std::string. The reserved size is an upper bound, since each UTF-16
// unit gives at most one byte.
template <typename Out>
void encodeInto(QStringView text, Out& out)
{
    out.reserve(text.size());
    forEachCharacter(text, [&](std::optional<uint8_t> byte, QStringView) {
        if (byte)
            out.push_back(char(*byte));
        return true;
    });
}

} // namespace

char16_t toUnicode(uint8_t byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

std::optional<uint8_t> fromUnicode(char32_t codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return uint8_t(codePoint);
    // The index gives the byte: U+20AC is entry 0 and becomes 0x80. U+0081 finds itself at entry
    // 1, but U+0080 is in no entry and has no byte.
    for (size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == codePoint)
            return uint8_t(0x80 + i);
    }
    return std::nullopt;
}

QString decode(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(toUnicode(uint8_t(bytes[i])));
    return text;
}

QString decode(std::string_view bytes)
{
    return decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

QByteArray encode(QStringView text)
{
    QByteArray bytes;
    encodeInto(text, bytes);
    return bytes;
}

std::string encodeToString(QStringView text)
{
    std::string bytes;
    encodeInto(text, bytes);
    return bytes;
}

bool encodesWhole(QStringView text)
{
    bool whole = true;
    forEachCharacter(text, [&](std::optional<uint8_t> byte, QStringView) {
        // Returning the flag ends the walk at the first character without a byte; empty text
        // counts as whole.
        whole = byte.has_value();
        return whole;
    });
    return whole;
}

QStringList charactersWithoutByte(QStringView text, qsizetype atMost)
{
    QStringList found;
    if (atMost <= 0)
        return found;
    forEachCharacter(text, [&](std::optional<uint8_t> byte, QStringView character) {
        if (!byte && !found.contains(character))
            found << character.toString();
        return found.size() < atMost;
    });
    return found;
}

bool isValidUtf8(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const uint8_t lead = uint8_t(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int follow = 0;
        char32_t cp = 0;
        // The least value a sequence of this length may encode. E0 80 80 yields 0, which is below
        // 0x800, so it is refused as overlong.
        char32_t smallest = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            follow = 1; cp = lead & 0x1F; smallest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2; cp = lead & 0x0F; smallest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            follow = 3; cp = lead & 0x07; smallest = 0x10000;
        } else {
            return false;   // a continuation byte, an overlong C0/C1 or F5..FF
        }
        // Must come before the loop below, which reads `follow` bytes past the lead without a
        // bounds check.
        if (n - i - 1 < follow)
            return false;
        for (int k = 1; k <= follow; ++k) {
            const uint8_t b = uint8_t(bytes[i + k]);
            if ((b & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += follow + 1;
    }
    return true;
}

QString decodeTextFile(QByteArrayView bytes)
{
    if (!isValidUtf8(bytes))
        return decode(bytes);
    // The mark is cut off here so that it does not become a character of the text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    return QString::fromUtf8(bytes);
}

} // namespace cp1252
