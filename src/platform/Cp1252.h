#pragma once
// Windows-1252, the program's 8-bit text.
//
// Inside Quillbox text is bytes in Windows-1252: the Morse table, the pools,
// the check log and the settings file all work on them. Qt strings appear only
// at the edges (widgets, file names), and these functions convert between the
// two. Every one of the 256 bytes has a character, so bytes survive a trip
// through a QString unchanged. A character the code page lacks (Ł, Ω, —, a
// Cyrillic letter) has no byte: it is left out, since it can be neither keyed
// nor logged. It never becomes a '?', which is a Morse character.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cp1252 {

/// "¿": what the decoder logs for a keyed pattern that is no character.
inline constexpr uint8_t kUnreadableSign = 0xBF;

/// The character `byte` stands for. The five bytes the code page leaves
/// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) give the C1 control of the same
/// value, as Windows does, so that they too come back as themselves.
char16_t toUnicode(uint8_t byte);

/// The byte of a character, or nothing when the code page lacks it.
std::optional<uint8_t> fromUnicode(char32_t codePoint);

/// Calls `each(byte, character)` for every character of `text` in order: its
/// byte (nothing when the code page lacks it) and the character as a view
/// into `text` (two UTF-16 units for one outside the BMP). Stops early when
/// `each` returns false.
template <typename Each>
void forEachCharacter(QStringView text, Each&& each)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype begin = i;
        char32_t cp = text[i].unicode();
        if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(char16_t(cp), text[i + 1].unicode());
            ++i;
        }
        if (!each(fromUnicode(cp), text.sliced(begin, i + 1 - begin)))
            return;
    }
}

/// Bytes to text.
QString decode(QByteArrayView bytes);
QString decode(std::string_view bytes);

/// Text to bytes; each character without a byte (a surrogate pair counts as
/// one character) is left out.
QByteArray encode(QStringView text);
std::string encodeToString(QStringView text);

/// Whether every character of `text` has a byte, so that encoding it loses
/// nothing.
bool encodesWhole(QStringView text);

/// The characters of `text` that have no byte, each once, in the order they
/// first appear; at most `atMost` of them.
QStringList charactersWithoutByte(QStringView text, qsizetype atMost);

/// Whether `bytes` is well-formed UTF-8: no overlong forms, no surrogates,
/// nothing above U+10FFFF, no truncated sequence.
bool isValidUtf8(QByteArrayView bytes);

/// The contents of a text file as text: UTF-8 when the bytes are valid UTF-8
/// (a leading byte-order mark is dropped), Windows-1252 otherwise. Plain ASCII
/// reads the same either way; a file with umlauts saved by an old Windows
/// editor is not valid UTF-8 and so is read as the code page it was written in.
QString decodeTextFile(QByteArrayView bytes);

} // namespace cp1252
