/*
 * Turns the text to be keyed into Windows-1252 bytes and collects what has no Morse code, for a
 * single message. Arguments and files that are valid UTF-8 are decoded sequence by sequence, other
 * files byte by byte, and both ways feed the same Builder, so blanks and unkeyed characters are
 * treated alike. Files are read up to a size limit before any decoding.
 */
#include "cli/RenderText.h"

#include "platform/BoundedRead.h"
#include "platform/Cp1252.h"

#include <algorithm>
#include <cstdio>

namespace {

// Expects a code point up to U+10FFFF. U+00E4 takes the two-byte branch: 0xC0 | 3 gives C3 and
// 0x80 | 0x24 gives A4.
std::string utf8Of(char32_t cp)
{
    std::string out;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
    return out;
}

// How the message writes a character: itself when it is printable, else its
// code point; a stray byte as \xNN.
std::string shownCharacter(char32_t cp)
{
    // Control characters, DEL and the block 0x80 to 0x9F included, would be invisible or upset a
    // terminal. A bell character shows as U+0007.
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "U+%04X", unsigned(cp));
        return buf;
    }
    return utf8Of(cp);
}

std::string shownByte(uint8_t byte)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", unsigned(byte));
    return buf;
}

// Gathers one text. The tables are held by reference and must outlive it, and take() moves the
// result out, so it is called last.
class Builder {
public:
    explicit Builder(const MorseTables& tables) : tables_(tables) {}

    void character(char32_t cp)
    {
        // Each becomes one blank, so a line end of CR and LF gives two.
        if (cp == '\n' || cp == '\r' || cp == '\t')
            cp = ' ';
        const std::optional<uint8_t> byte = cp1252::fromUnicode(cp);
        // A character outside Windows-1252 is noted and leaves no byte in the text.
        if (!byte) {
            withoutCode(shownCharacter(cp));
            return;
        }
        // Here the character is noted as well, but its byte stays in the text.
        if (tables_.pattern(*byte).empty())
            note(shownCharacter(cp));
        text_.bytes += char(*byte);
    }
    void invalidByte(uint8_t byte) { withoutCode(shownByte(byte)); }

    RenderText take() { return std::move(text_); }

private:
    void withoutCode(const std::string& shown) { note(shown); }
    void note(const std::string& shown)
    {
        // Each character is listed once, in the order of first appearance.
        if (std::find(text_.notKeyed.begin(), text_.notKeyed.end(), shown) == text_.notKeyed.end())
            text_.notKeyed.push_back(shown);
    }

    const MorseTables& tables_;
    RenderText text_;
};

// One UTF-8 sequence at `p`: its code point and length, or nothing when the
// byte at `p` does not start a well-formed sequence.
std::optional<std::pair<char32_t, size_t>> decodeOne(std::string_view s, size_t p)
{
    // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and
    // spoil the comparisons. The caller guarantees that p lies inside s.
    const auto byte = [&](size_t i) { return uint8_t(s[i]); };
    const uint8_t lead = byte(p);
    if (lead < 0x80)
        return std::pair<char32_t, size_t>{lead, 1};
    size_t length;
    char32_t cp;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        // A continuation byte (0x80 to 0xBF) or a lead from 0xF8 up cannot start a sequence.
        return std::nullopt;
    }
    // A sequence cut off by the end of the text is refused before its bytes are read.
    if (p + length > s.size())
        return std::nullopt;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(p + i) & 0xC0) != 0x80)
            return std::nullopt;
        // Each continuation byte adds six bits: C3 A4 starts with 3 and becomes 3 * 64 + 0x24 =
        // 0xE4.
        cp = (cp << 6) | (byte(p + i) & 0x3F);
    }
    // Refuses overlong forms, such as C0 80 for zero, values beyond Unicode, and surrogates.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return std::nullopt;
    return std::pair<char32_t, size_t>{cp, length};
}

} // namespace

RenderText renderTextFromArgument(std::string_view utf8, const MorseTables& tables)
{
    Builder b(tables);
    size_t p = 0;
    while (p < utf8.size()) {
        if (auto one = decodeOne(utf8, p)) {
            b.character(one->first);
            p += one->second;
        } else {
            // Moves on by a single byte, so decoding resumes at the next possible start. In E2 82
            // 41 the first two bytes are noted one by one and the A is still decoded.
            b.invalidByte(uint8_t(utf8[p]));
            ++p;
        }
    }
    return b.take();
}

RenderText renderTextFromFile(QByteArrayView contents, const MorseTables& tables)
{
    // Decided for the whole file: one malformed sequence makes all of it Windows-1252. Those bytes
    // go through Unicode and back so that character() applies the same rules to them.
    if (cp1252::isValidUtf8(contents)) {
        std::string_view text(contents.data(), size_t(contents.size()));
        if (text.substr(0, 3) == "\xEF\xBB\xBF")
            text.remove_prefix(3);   // the byte-order mark
        return renderTextFromArgument(text, tables);
    }
    Builder b(tables);
    for (char c : contents)
        b.character(cp1252::toUnicode(uint8_t(c)));
    return b.take();
}

// Writes error only when it returns nothing. The caller words the message for a file that is too
// large, as the limit is the caller's too.
std::optional<QByteArray> readInputFile(const std::string& path, qint64 maxBytes, const std::string& tooLarge,
                                        std::string& error)
{
    BoundedRead read = readAtMost(QString::fromStdString(path), maxBytes);
    switch (read.outcome) {
    case BoundedRead::Outcome::Read: return std::move(read.bytes);
    case BoundedRead::Outcome::TooLarge: error = tooLarge; break;
    case BoundedRead::Outcome::CannotOpen:
    case BoundedRead::Outcome::ReadFailed: error = "cannot read " + path + ": " + read.reason.toStdString(); break;
    }
    return std::nullopt;
}

std::optional<QByteArray> readRenderTextFile(const std::string& path, std::string& error)
{
    // The message states the limit in words and has to change together with
    // kMaxRenderTextFileBytes.
    return readInputFile(path, kMaxRenderTextFileBytes,
                         path + " is larger than 64 MB; text files up to 64 MB can be keyed", error);
}

std::string notKeyedMessage(const RenderText& text)
{
    // An empty result means there is nothing to report.
    if (text.notKeyed.empty())
        return {};
    std::string line = "not keyed, no Morse code:";
    for (const std::string& shown : text.notKeyed)
        line += " \"" + shown + "\"";
    return line;
}
