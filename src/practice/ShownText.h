#pragma once
// The shown lines of the editor's and the check page's text, on the text
// itself rather than on its Windows-1252 bytes.
//
// A text may hold characters the code page lacks (typed, pasted or loaded
// from a UTF-8 file). They take their column in a line like any other
// character, so the lines break where the field breaks them; what prints and
// what a UTF-8 save writes keeps them. Keying takes the same lines as bytes,
// and there such a character has no byte: it is left out, and so never keyed
// or logged.

#include "practice/TextLines.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <string>
#include <vector>

/// One byte for each character of `text`: its Windows-1252 byte, or a
/// letter standing in for a character the code page lacks. Lines of these
/// bytes break where the lines of the text break.
std::string LayoutBytes(QStringView text);

/// The shown lines of `text` (lines end with LF or CR LF), broken as
/// ShownLines breaks them.
QStringList ShownTextLines(QStringView text, size_t width = kShownLineChars);

/// The number of those lines, without building them.
size_t CountShownTextLines(QStringView text, size_t width = kShownLineChars);

/// The lines as keying takes them: Windows-1252, each character without a
/// byte left out.
std::vector<std::string> KeyedLines(const QStringList& lines);

/// The editor's lines of a text file's contents, as loading the file into
/// the editor gives them (read as UTF-8 or Windows-1252, a line longer than
/// 255 characters wrapped) and as keying takes them.
std::vector<std::string> EditorLinesOfFile(QByteArrayView contents);
