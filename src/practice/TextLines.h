#pragma once
// The lines of a text as the check page and the editor present them. Both
// fields wrap long lines at word boundaries; what they print, save, count and
// adjust are these shown lines, each a line of its own. The fields are 48
// characters of the fixed-width font wide, and the lines are computed at that
// width whatever the font on the screen measures, so a text prints, saves and
// counts the same on every machine.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

/// Characters per shown line.
inline constexpr size_t kShownLineChars = 48;
/// The longest line read from a field.
inline constexpr size_t kShownLineMaxChars = 255;

/// The shown lines of `text` (Windows-1252; lines end with LF or CR LF). A
/// paragraph longer than `width` breaks after the last blank that keeps the
/// line within `width` characters; blanks at a break stay at the end of the
/// line before it, and a word longer than `width` is cut at `width`. A
/// trailing line end starts no further line, so an empty text has no lines.
std::vector<std::string> ShownLines(std::string_view text, size_t width = kShownLineChars);

/// Calls `each` with every shown line of `text` as ShownLines breaks them,
/// each a view into `text` (not cut at 255 characters).
void ForEachShownLine(std::string_view text, size_t width, const std::function<void(std::string_view)>& each);

/// The number of shown lines, without building them.
size_t CountShownLines(std::string_view text, size_t width = kShownLineChars);

/// The lines as a text file: each line followed by CR LF, the last one too.
std::string LinesWithCrLf(const std::vector<std::string>& lines);
