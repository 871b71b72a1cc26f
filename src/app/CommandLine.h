#pragma once
// The few command-line options of the trainer that need no window:
// --version and --help print one text and end the program before any
// window, sound device or instance check exists, so they work without a
// display.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

/// The line `quillbox --version` prints, without its line break.
std::string VersionLine();

/// The text of `quillbox --help`.
std::string TrainerUsage();

/// Answers --version or --help among `args` (the arguments after the
/// program's name) on `out` and returns the exit status 0; returns nothing
/// when the trainer is to start.
std::optional<int> answerInfoOption(const std::vector<std::string>& args, std::ostream& out);
