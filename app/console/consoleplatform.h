// What the console runner asks of its platform itself: whether its input
// and error output are a terminal, the keys that cancel a run, quiet disk
// errors (the run reports them; the platform shows no box of its own), and
// how its command line names paths.
#pragma once

bool StandardInputIsTerminal();
bool StandardErrorIsTerminal();

// From now on Ctrl+C (and Ctrl+Break) set CancelRequested, which the passes
// poll: the preview stops, the reconcile pass copies nothing more and marks
// what was left.
void CatchCancelKeys();

void QuietPlatformErrors();

// Whether a word of the command line that begins like a switch but names
// none is a path in the host's own form instead: natively a Linux path
// begins with "/" (one below the root, or a file in the root); on Windows
// such a word is an unknown switch.
bool UnknownSwitchIsHostPath(const char* word);
