// The progress dialog "DoRec" and the run it holds: the preview pass over
// every enabled task, then, in a Reconcile run with something to do and the
// user's go-ahead on space, the reconcile pass. While it is open the dialog
// is the progress part of the user-interface seam; messages and questions
// go on to the interface that was installed before it. The run itself is
// RunPasses (reconcile/run.h); the dialog only shows it.
#pragma once
#include <windows.h>

#include <cstdint>

#include "core/results.h"
#include "reconcile/run.h"  // ProgressPercentage, OutcomeOfEndResult

// Blocks the planned copies will move, announced during the preview pass,
// and blocks copied so far. Both 0 when the dialog opens. 64-bit: a run of
// today's sizes passes 2^31 blocks x 100 long before it passes 2^63.
extern std::int64_t ProgressTotal;
extern std::int64_t ProgressCount;

// The percentage the bar shows now; -1 while no bar has been drawn in this
// run.
extern std::int16_t LastDrawnPercentage;

// Opens the dialog over `owner` (the frame; a fatal end posts it WM_CLOSE)
// and runs a Preview or Reconcile run as ReconcileMode says; PrepareRun has
// been done. Gives 1 after a normal end (RunOutcome 1 or 2), 2 after an end
// through an error or Cancel (RunOutcome -2, -1, or 0 for a result it does
// not map), or -1 when the dialog could not be opened.
INT_PTR RunDoRecDialog(HWND owner);

INT_PTR CALLBACK DORECDLGPROC(HWND dialog, UINT message, WPARAM wParam,
                              LPARAM lParam);

// Draws the bar (control 405) at `percentage` (cut to 100) when it differs
// from the one last drawn: a dark red part growing from the left under the
// centred label "p%".
void DrawProgressBar(HWND dialog, int percentage);
