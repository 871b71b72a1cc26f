#pragma once
// `quillbox-cli keyer`: lever edges of a paddle through the keyer, out as the
// marks and gaps that `quillbox-cli decode` reads.

#include <string>
#include <vector>

/// Runs `keyer` with the arguments after the command's name. Streams: every
/// mark and gap is printed as soon as the keyer has keyed it. Bad input is one
/// line on standard error naming the line, and exit status 2.
int RunKeyerCommand(const std::vector<std::string>& args);

/// The part of `quillbox-cli --help` about `keyer`.
std::string KeyerUsage();
