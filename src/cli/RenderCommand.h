#pragma once
// `quillbox-cli render`: the text keyed by the real sequencer in virtual time,
// its sound streamed block by block into a WAV file.

#include "cli/RenderOptions.h"

/// Runs the render; the exit status (0, or 2 after one line on stderr).
int RunRender(const RenderOptions& options);
