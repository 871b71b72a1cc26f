#pragma once
// What the trainer says about itself: its version, its usage, and the name
// and icon by which the desktop knows it. --version and --help print one
// text and end the program before any window, sound device or instance
// check exists, so they work without a display.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

/// The line `quillbox --version` prints, without its line break.
std::string VersionLine();

/// The text of `quillbox --help`.
std::string TrainerUsage();

/// The id of the desktop entry and of the icon (org.quillbox.quillbox).
extern const char* const kDesktopId;

/// Gives the application object its version, and the window system the
/// desktop entry and the icon of the program; call once the application
/// object exists.
void setProgramIdentity();

/// Answers --version or --help among `args` (the arguments after the
/// program's name) on `out` and returns the exit status 0; returns nothing
/// when the trainer is to start.
std::optional<int> answerInfoOption(const std::vector<std::string>& args, std::ostream& out);
