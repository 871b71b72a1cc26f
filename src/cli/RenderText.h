#pragma once
// The text of `quillbox-cli render`, as the sequencer is handed it.
//
// The sequencer keys Windows-1252 bytes. A character the code page lacks
// (such as ą), or a byte of --text that is not valid UTF-8, has no byte to
// key; it is left out of the text, as everywhere in the program. The CLI
// then names, in one line, every character it could not key: those, and
// the characters the sequencer skips for want of a Morse code (such as '^').

#include "engine/MorseTable.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Text files above this size are refused (a practice text has kilobytes).
inline constexpr qint64 kMaxRenderTextFileBytes = 64LL * 1024 * 1024;

struct RenderText {
    /// Windows-1252; line breaks and tabs are blanks.
    std::string bytes;
    /// Each character that has no Morse code, once, in order of appearance,
    /// written as the message shows it.
    std::vector<std::string> notKeyed;
};

/// Text given on the command line (UTF-8).
RenderText renderTextFromArgument(std::string_view utf8, const MorseTables& tables);
/// The contents of a text file: UTF-8 when they are valid UTF-8, otherwise
/// Windows-1252 bytes.
RenderText renderTextFromFile(QByteArrayView contents, const MorseTables& tables);

/// The contents of the file at `path` (a pipe or device read up to one byte
/// beyond the limit); nothing, with a one-line reason in `error`, when it
/// cannot be read or holds more than `maxBytes` (then `tooLarge` is the reason).
std::optional<QByteArray> readInputFile(const std::string& path, qint64 maxBytes, const std::string& tooLarge,
                                        std::string& error);

/// The contents of the text file at `path`; nothing, with a one-line reason
/// in `error`, when it cannot be read or is larger than 64 MB.
std::optional<QByteArray> readRenderTextFile(const std::string& path, std::string& error);

/// The line that names what could not be keyed; empty when all could.
std::string notKeyedMessage(const RenderText& text);
