// The state of a Preview or Reconcile run that the displays read after it,
// and the preparation every run starts with.
#pragma once
#include "core/platform.h"

#include <cstdint>

#include "core/results.h"

// 0 for a Preview run, 1 for a Reconcile run.
inline constexpr std::uint16_t PreviewMode = 0;
inline constexpr std::uint16_t ReconcileRunMode = 1;
extern std::uint16_t ReconcileMode;

// How the last run ended; the status bar shows text 343 + RunOutcome.
inline constexpr std::int16_t RunCancelled = -2;
inline constexpr std::int16_t RunFailed = -1;
inline constexpr std::int16_t RunNone = 0;
inline constexpr std::int16_t RunPreviewed = 1;
inline constexpr std::int16_t RunReconciled = 2;
extern std::int16_t RunOutcome;

// What the frame does before opening the progress dialog: clears the
// all-task counters, SubDirsToCreate, RunOutcome, the Yes-to-All flags and
// InsufficientSpace, sets ReconcileMode to `mode`, resets every task's tree
// and counters, frees the drive-space records and empties the file-record
// store (the reset has left none of its records reachable). The task
// windows' lists, which name those records, must be emptied before they
// paint again. CancelRequested is the progress dialog's to clear when it
// opens. ResultOk, ResultNoMemory (a task's fresh base record could not be
// made) or ResultFatal.
Result PrepareRun(HWND owner, std::uint16_t mode);

// Shows `path` in the directory line (403) of the progress display, lower
// case and, when `dialog` has that control, shortened to its width.
void ShowShortPath(HWND dialog, const char* path);
