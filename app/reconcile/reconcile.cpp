#include "reconcile/reconcile.h"

#include <cstring>

#include "core/eventlog.h"
#include "core/memory.h"
#include "core/tasks.h"
#include "core/userinterface.h"
#include "reconcile/copy.h"
#include "resources/resource.h"
#include "scan/filerecords.h"
#include "scan/recordcodes.h"
#include "scan/runstate.h"
#include "scan/subdirs.h"
#include "services/messages.h"
#include "services/namecase.h"

namespace {

// "Updating NAME on D:" or "Copying NAME to D:", D the destination's drive.
void ShowCopyAction(HWND owner, const TaskRecord* task,
                    const FileRecord* file) {
  const int text = IsNewCopy(file) ? IDS_PROGRESS_COPYING
                                   : IDS_PROGRESS_UPDATING;
  const char* destDir = TaskBaseDir(task, WrittenSide(file));
  char drive[2] = {destDir[0], '\0'};
  UpperCaseChars(drive, 1);
  char action[MAX_PATH + 64];
  FillMessageText(action, sizeof action, LoadText(text),
                  FileFullName(file, SourceSide(file)), drive);
  GetUserInterface().ShowProgressLine(owner, ProgressActionLine, action);
}

// "..\" and the sub-directory's path below the base.
void ShowSubDirInHand(HWND owner, const SubDirRecord* subDir) {
  static const char prefix[] = "..\\";
  char shown[sizeof prefix + sizeof subDir->FullPath[0]];
  std::memcpy(shown, prefix, sizeof prefix - 1);
  const std::size_t length =
      strnlen(subDir->FullPath[0], sizeof subDir->FullPath[0] - 1);
  std::memcpy(shown + sizeof prefix - 1, subDir->FullPath[0], length);
  shown[sizeof prefix - 1 + length] = '\0';
  ShowShortPath(owner, shown);
}

// The destination now holds the source's copy: the task windows, refilled
// after the run, show the file on both sides with the source's date.
void RecordCopyMade(FileRecord* file) {
  const int source = SourceSide(file);
  const int dest = WrittenSide(file);
  file->FileExists[dest] = 1;
  file->FileSize[dest] = file->FileSize[source];
  file->FileTime[dest] = file->FileTime[source];
  file->FileWriteTime[dest] = file->FileWriteTime[source];
}

// Copies (or, after Cancel, marks) every planned file of the sub-directory.
Result ReconcileFiles(HWND owner, const TaskRecord* task,
                      const SubDirRecord* subDir) {
  UserInterface& ui = GetUserInterface();
  const auto reconcile = [&](FileRecord& planned) {
    ui.PumpMessages(owner);
    FileRecord* file = &planned;
    if (PlannedForCopy(file)) {
      if (CancelRequested) {
        file->UserDecision = UserCancelled;
      } else {
        ShowCopyAction(owner, task, file);
        // Whatever the copy gives, the pass goes on: the record is marked,
        // and CopyOneFile has logged the file (event 1006) with its marks.
        if (CopyOneFile(owner, task, subDir, file) == ResultFatal)
          return ResultFatal;
        if (file->FileDone) RecordCopyMade(file);
      }
    } else if (file->FileError == FileErrorChangedBoth) {
      // Left alone on purpose: the log says so as it says what was copied.
      if (OfferLogEvent(owner, EventFileUpdated, LogArg(task), LogArg(subDir),
                        LogArg(file)) == ResultFatal)
        return ResultFatal;
    }
    return ResultOk;
  };
  return WalkFileList(owner, "ReconcileOneTask (3)", "ReconcileOneTask (4)",
                      subDir->FileList, reconcile);
}

}  // namespace

Result ReconcileOneTask(HWND owner, TaskRecord* task) {
  GetUserInterface().ShowProgressLine(owner, ProgressTaskLine, task->TaskName);
  MemHandle current = task->BaseSubDir;
  while (current != 0) {
    SubDirRecord* subDir = nullptr;
    Result result =
        LockGlobalMemory(owner, "ReconcileOneTask (1)", current, &subDir);
    if (result != ResultOk) return result;
    result = CreateSubDirsForCopy(owner, task, subDir);
    if (result == ResultFatal) return result;
    if (result == ResultDriveError) {
      // Not created: nothing can be copied into it.
      result = UnlockGlobalMemory(owner, "ReconcileOneTask (2)", current);
    } else {
      ShowSubDirInHand(owner, subDir);
      result = ReconcileFiles(owner, task, subDir);
      if (result == ResultFatal) return result;
      // Unlocked even when ReconcileFiles gave a lesser error, and that earlier error is then the
      // one returned.
      const Result unlocked =
          UnlockGlobalMemory(owner, "ReconcileOneTask (5)", current);
      if (result == ResultOk) result = unlocked;
    }
    if (result != ResultOk) return result;
    result = NextSubDir(owner, &current);
    if (result != ResultOk) return result;
  }
  return ResultOk;
}

namespace {

Result ReconcileEveryTask(HWND owner) {
  return WalkRecordList(owner, "ReconcileAllTasks (1)", "ReconcileAllTasks (2)",
                        RootTask, &TaskRecord::NextTask,
                        [owner](TaskRecord& task, MemHandle) {
                          return ReconcileOneTask(owner, &task);
                        });
}

}  // namespace

Result ReconcileAllTasks(HWND owner) {
  // The staging directories go however the pass ends, short of a memory
  // fault that ends the program.
  const Result result = ReconcileEveryTask(owner);
  if (result == ResultFatal) return result;
  const Result cleared = ClearStagingDirs(owner);
  return result != ResultOk ? result : cleared;
}
