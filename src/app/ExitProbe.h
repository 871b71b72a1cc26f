#pragma once
// QUILLBOX_EXIT_PROBE=<seconds>: after that many seconds the window is
// closed as the user closes it (Exit, "Yes" in the dialog), so that the
// whole way out (farewell, settings, sound shutdown) can be timed from
// outside. Prints "exit-asked" with the time (ms since the epoch) when it asks.

class TfrmCW;

void installExitProbe(TfrmCW& window, int afterSeconds);
