// A Preview or Reconcile run without its window: the session start in the
// log, the preview pass, the drive-space question when space ran short,
// "Nothing to do!", the reconcile pass and the session end; and the end
// after an error or Cancel. The progress dialog and the console runner both
// run it; each does only its own display work around the steps.
#pragma once
#include "core/platform.h"

#include <cstdint>

#include "core/results.h"

// What a front end does at the turns of a run.
class RunSteps {
 public:
  virtual ~RunSteps() = default;
  // The preview pass is about to start.
  virtual void PreviewStarting(HWND owner) { (void)owner; }
  // The reconcile pass is about to start: the preview found work and the
  // space question, if there was one, said go on. ResultOk lets it start;
  // any other result ends the run with that result instead.
  virtual Result ReconcileStarting(HWND owner) {
    (void)owner;
    return ResultOk;
  }
};

// Whether the preview pass planned no copy, no update and no sub-directory.
bool RunHasNothingToDo();

// The run as ReconcileMode says, after PrepareRun. ResultOk after a normal
// end, with RunOutcome 1 (previewed, stopped on space, or nothing to do) or
// 2 (reconciled). Any other result has not ended the run: the caller ends
// it with EndRunAfterError.
Result RunPasses(HWND owner, RunSteps& steps);

// The end after result `result`: logs the error, records RunOutcome
// (OutcomeOfEndResult), after ResultNoMemory deletes every task but the
// first and forgets the script, and makes StartupDir current again. Gives
// `result`, or ResultFatal when deleting the tasks met a memory fault. On
// ResultFatal the message has been shown and the program must end.
Result EndRunAfterError(HWND owner, Result result);

// What the end makes of a result: the RunOutcome it records (RunNone when
// it records none).
std::int16_t OutcomeOfEndResult(Result result);

// A progress display's percentage for `count` steps of `total` announced
// blocks: the whole-number share, at most 100; 100 when steps come with
// nothing announced (every planned copy an empty file), 0 before any step.
int ProgressPercentage(std::int64_t count, std::int64_t total);

// PrepareRun, RunPasses and, when they do not end well, EndRunAfterError:
// the whole run for a front end that has no window between the steps.
// ResultOk, the result the run ended with, or PrepareRun's.
Result RunWithoutWindow(HWND owner, std::uint16_t mode, RunSteps& steps);
