#include "reconcile/run.h"

#include "core/eventlog.h"
#include "core/tasks.h"
#include "core/userinterface.h"
#include "reconcile/copy.h"
#include "reconcile/reconcile.h"
#include "resources/resource.h"
#include "scan/lastrun.h"
#include "scan/preview.h"
#include "scan/runstate.h"
#include "scan/space.h"
#include "scan/status.h"
#include "services/messages.h"
#include "services/paths.h"
#include "services/programpaths.h"

bool RunHasNothingToDo() {
  return AllTaskCounts[CountCopied] == 0 && SubDirsToCreate == 0;
}

namespace {

Result RunPassesInOrder(HWND owner, RunSteps& steps) {
  // The log's answer can stop the run before it starts.
  Result result = OfferLogEvent(owner, EventSessionStart);
  if (result != ResultOk) return result;
  steps.PreviewStarting(owner);
  result = ReadAllTasks(owner);
  if (result != ResultOk) return result;
  // A killed run's leftovers go even when this one has nothing to copy.
  if (ReconcileMode == ReconcileRunMode) {
    result = ClearStagingDirs(owner);
    if (result != ResultOk) return result;
  }

  Result space = ResultOk;
  if (InsufficientSpace) {
    space = GetUserInterface().AskDriveSpace(owner);
    if (space == ResultFatal) return space;
  }
  const bool nothingToDo = RunHasNothingToDo();
  if (nothingToDo) {
    ShowMessageBox(owner, IDS_MSG_NOTHING_TO_DO, nullptr, nullptr, 0,
                   MB_ICONINFORMATION | MB_OK);
  }
  if (ReconcileMode != ReconcileRunMode || space == ResultStop ||
      nothingToDo) {
    RunOutcome = RunPreviewed;
    return ResultOk;
  }

  result = steps.ReconcileStarting(owner);
  if (result != ResultOk) return result;
  result = ReconcileAllTasks(owner);
  if (result != ResultOk) return result;
  RunOutcome = RunReconciled;
  // A log that cannot be written only asks; a fatal fault still ends all.
  result = OfferLogEvent(owner, EventSessionEnd);
  return result == ResultFatal ? result : ResultOk;
}

}  // namespace

Result RunPasses(HWND owner, RunSteps& steps) {
  const Result result = RunPassesInOrder(owner, steps);
  // A reconcile run that ended, however, records what it left in step; a
  // Preview never does.
  if (ReconcileMode == ReconcileRunMode &&
      (result == ResultOk || result == ResultCancel) &&
      RecordLastRuns(owner) == ResultFatal)
    return ResultFatal;
  return result;
}

Result EndRunAfterError(HWND owner, Result result) {
  if (OfferLogEvent(owner, EventErrorOccurred) == ResultFatal)
    result = ResultFatal;
  RunOutcome = OutcomeOfEndResult(result);
  // Memory ran short: the other tasks go, to free what they hold. What is
  // left is no longer the script's task set, so it forgets the script: a
  // later Save must ask for a name rather than overwrite the script with
  // the one task that remains.
  if (result == ResultNoMemory) {
    const Result deleted = DeleteTasksBelowRoot(owner);
    if (deleted == ResultFatal) result = deleted;
    CurrentScript[0] = '\0';
    ScriptHasName = 0;
  }
  // The preview's directory tests may leave another directory current.
  if (StartupDir[0] != '\0') ChangeToDirectory(StartupDir);
  return result;
}

std::int16_t OutcomeOfEndResult(Result result) {
  switch (result) {
    case ResultCancel:
      return RunCancelled;
    case ResultDriveError:
    case ResultNoDrive:
    case ResultNoDir:
      return RunFailed;
    default:
      return RunNone;
  }
}

int ProgressPercentage(std::int64_t count, std::int64_t total) {
  if (count <= 0) return 0;
  if (total <= 0 || count >= total) return 100;
  return static_cast<int>(count * 100 / total);
}

Result RunWithoutWindow(HWND owner, std::uint16_t mode, RunSteps& steps) {
  Result result = PrepareRun(owner, mode);
  if (result != ResultOk) return result;
  result = RunPasses(owner, steps);
  if (result == ResultOk) return result;
  return EndRunAfterError(owner, result);
}
