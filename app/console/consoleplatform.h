// What the console runner asks of its platform itself: whether its input
// and error output are a terminal, the keys that cancel a run, and quiet
// disk errors (the run reports them; the platform shows no box of its own).
#pragma once

bool StandardInputIsTerminal();
bool StandardErrorIsTerminal();

// From now on Ctrl+C (and Ctrl+Break) set CancelRequested, which the passes
// poll: the preview stops, the reconcile pass copies nothing more and marks
// what was left.
void CatchCancelKeys();

void QuietPlatformErrors();
