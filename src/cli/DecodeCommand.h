#pragma once
// quillbox-cli decode: keyed intervals through send mode's decoder.

#include <string>
#include <vector>

/// Runs `quillbox-cli decode [FILE]` with the arguments after "decode".
/// Exit status: 0, or 2 for bad input.
int RunDecodeCommand(const std::vector<std::string>& args);

/// The help text of the decode command.
std::string DecodeUsage();
