#pragma once
// QUILLBOX_SEND_MODE_PROBE: drives the page "Geben" of the running program
// from inside, for the CPU benchmark and the screenshots of the README.
//
//   cpu:SECONDS  send mode for SECONDS: "paris" keyed at 100 BpM through the
//                key-input hub for the first half, the key up for the second;
//                prints the process's CPU time of each half, then ends.
//   show:de|en   in that language: keys "cq cq de dl1abc", prints "keying"
//                while keying, ends send mode, steps back and measures a dot
//                and a dash, prints "measured", and ends a few seconds later.
//   key:de|en    in that language: starts send mode, prints the template
//                ("template ..."), and lets the real keyboard key it (a
//                driver outside presses Ctrl); 4 s after the last key-up it
//                ends send mode, prints the strip ("strip ...") and what the
//                check log got after the template ("decoded ..."), leaves the
//                fist on the screen ("ended") and quits 5 s later.

class TfrmCW;
class QString;

/// Starts the probe described by `description` once the window is shown. False when
/// `description` is not understood.
bool startSendModeProbe(TfrmCW& window, const QString& description);
