#pragma once
// QUILLBOX_PRACTICE_PROBE=<seconds>[,<folder>]: the program practises by
// itself once, for the benchmark of a whole run and the documentation's
// pictures. After 10 s idle it presses Start for a run of <seconds>, with the
// read-along on; 10 s after the run it ends. At each of these points, and
// 2 s after the run ("idle-settled"), it prints a line
// "mark <name> <process CPU ns> <monotonic ns>". With a folder
// it saves a picture of the window halfway through the run and of the check
// page after it (run-<lang>.png, check-<lang>.png). QUILLBOX_PROBE_LANGUAGE=de
// or en chooses the language first.

#include <QString>

class TfrmCW;

void installPracticeProbe(TfrmCW& window, const QString& description);
