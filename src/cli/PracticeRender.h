#pragma once
// `quillbox-cli render --mode ...`: a whole practice run as the program keys
// it (KA, the practice text, AR), through the same run controller, text
// sources and bookkeeping as the window, into a WAV file and, if asked, the
// run's check log.

#include <string>
#include <vector>

/// True when the render arguments ask for a practice run (--mode, or a
/// settings file with its mode).
bool IsPracticeRender(const std::vector<std::string>& args);

/// Runs `render` with --mode; returns the exit status (2 on bad input, with
/// one line on stderr and no output file left behind).
int RunPracticeRender(const std::vector<std::string>& args);

/// The practice-run part of `quillbox-cli --help`.
std::string PracticeRenderUsage();
