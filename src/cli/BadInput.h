#pragma once
// How every quillbox-cli command ends on bad input, and what the renders
// share: one line on standard error and exit status 2, never a partial file.

#include "platform/Clock.h"

#include <iostream>
#include <string>

inline constexpr int kBadInput = 2;

/// After the last tone-off a rendered file goes on this long, so that a slow
/// release is heard fading.
inline constexpr TimeMs kRenderTailMs = 300;

/// Writes "WHO: MESSAGE" as one line on standard error; returns the status.
inline int badInput(const std::string& message, const char* who = "quillbox-cli")
{
    std::cerr << who << ": " << message << "\n";
    return kBadInput;
}
