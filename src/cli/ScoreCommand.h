#pragma once
// `quillbox-cli score`: a typed copy marked against a sent text.

#include <string>
#include <vector>

/// Runs `score` with the arguments after the command's name. Prints the
/// alignment, the score and the counts per character on standard output;
/// bad input is one line on standard error and exit status 2.
int RunScoreCommand(const std::vector<std::string>& args);

/// The part of `quillbox-cli --help` about `score`.
std::string ScoreUsage();
