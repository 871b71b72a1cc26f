#pragma once
// Windows-1252, the program's 8-bit text.
//
// Inside Quillbox text is bytes in Windows-1252: the Morse table, the pools,
// the check log and the settings file all work on them. Qt strings appear only
// at the edges (widgets, file names), and these functions convert between the
// two. Every one of the 256 bytes has a character, so bytes survive a trip
// through a QString unchanged; characters the code page lacks become '?'.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cp1252 {

/// The character `byte` stands for. The five bytes the code page leaves
/// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) give the C1 control of the same
/// value, as Windows does, so that they too come back as themselves.
char16_t toUnicode(uint8_t byte);

/// The byte of a character, or nothing when the code page lacks it.
std::optional<uint8_t> fromUnicode(char32_t codePoint);

/// Bytes to text.
QString decode(QByteArrayView bytes);
QString decode(std::string_view bytes);

/// Text to bytes; each character without a byte (a surrogate pair counts as
/// one character) becomes `replacement`.
QByteArray encode(QStringView text, char replacement = '?');
std::string encodeToString(QStringView text, char replacement = '?');

/// Whether `bytes` is well-formed UTF-8: no overlong forms, no surrogates,
/// nothing above U+10FFFF, no truncated sequence.
bool isValidUtf8(QByteArrayView bytes);

/// The contents of a text file as text: UTF-8 when the bytes are valid UTF-8
/// (a leading byte-order mark is dropped), Windows-1252 otherwise. Plain ASCII
/// reads the same either way; a file with umlauts saved by an old Windows
/// editor is not valid UTF-8 and so is read as the code page it was written in.
QString decodeTextFile(QByteArrayView bytes);

} // namespace cp1252
