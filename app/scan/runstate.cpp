#include "scan/runstate.h"

#include <cstring>

#include "core/tasks.h"
#include "core/userinterface.h"
#include "scan/consent.h"
#include "scan/filerecords.h"
#include "scan/lastrun.h"
#include "scan/space.h"
#include "scan/status.h"
#include "services/fieldfit.h"

std::uint16_t ReconcileMode = PreviewMode;
std::int16_t RunOutcome = RunNone;

Result PrepareRun(HWND owner, std::uint16_t mode) {
  std::memset(AllTaskCounts, 0, sizeof AllTaskCounts);
  SubDirsToCreate = 0;
  RunOutcome = RunNone;
  ClearYesToAllFlags();
  InsufficientSpace = 0;
  ReconcileMode = mode;
  ForgetLastRuns();
  Result result = ResetAllTasks(owner);
  if (result != ResultOk) return result;
  result = DeleteAllSpace(owner);
  if (result != ResultOk) return result;
  // After the reset no list reaches a record of the store; left in it they
  // would only grow it run after run until an allocation fails.
  return DeleteFileStruct(owner);
}

void ShowShortPath(HWND dialog, const char* path) {
  char shown[MAX_PATH];
  std::size_t length = std::strlen(path);
  if (length >= sizeof shown) length = sizeof shown - 1;
  std::memcpy(shown, path, length);
  shown[length] = '\0';
  FitPathToDialogItem(dialog, ProgressDirectoryLine, shown);
  GetUserInterface().ShowProgressLine(dialog, ProgressDirectoryLine, shown);
}
