#pragma once
// Adjusting the editor's text for the Morse examination: what is not keyed
// there goes, punctuation is spaced as it is keyed.

#include <string>
#include <string_view>

/// The four passes over one line (Windows-1252, at most 255 characters):
///  1. '!' becomes '.', '-' and '_' become '=', ';' becomes ','; every other
///     character that is not written as itself in the check log (the blank,
///     , . / 0-9 : = ? A-Z a-z Ä Ö Ü ß ä ö ü) is removed;
///  2. a run of three or more equal characters shrinks to two;
///  3. a blank before every '=' and after every '.', ',', ':', '?' and '=';
///     the line stays within 255 characters, what an insertion pushes beyond
///     is lost;
///  4. runs shrink to two once more.
/// An empty result means the line is dropped.
std::string AdjustLine(std::string_view line);
