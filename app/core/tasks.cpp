/*
 * Keeps the doubly linked list of task records, from creation through copying, toggling and
 * resetting to deletion. A new record is filled from the default task or from another task, gets
 * its own base sub-directory record and window, and is released together with its masks, tree and
 * window. RootTask, TaskCount and DefaultTask are the shared state. The default task must exist
 * before CreateRootTask, and the first task before AddTask. Records are reached by handle under a
 * lock, and since one unlock drops every lock on a block, a caller must not count on its own lock
 * surviving a call that locks the same record.
 */
#include "core/tasks.h"

#include <cstdio>
#include <cstring>

#include "core/masks.h"
#include "core/tasktrees.h"
#include "core/taskwindows.h"

// Head of the list, 0 when there are no tasks. The first task is the one whose PrevTask is 0.
MemHandle RootTask = 0;
// Counts the linked tasks only; the default task is not among them.
std::uint16_t TaskCount = 0;
// Stands outside the list. While it is 0, CopyDefaultTask fails with ResultFatal, and so do the
// routines that build on it.
MemHandle DefaultTask = 0;
char CurrentScript[MAX_PATH] = "";
std::uint16_t ScriptHasName = 0;
std::uint16_t ScriptModified = 0;

// A TaskTitle holds the longest case exactly: 20 characters of name, 11 of suffix and the zero
// byte make 32.
void FormatTaskTitle(const TaskRecord* task, char* title, std::size_t size) {
  std::snprintf(title, size, "%s%s", task->TaskName,
                task->TaskDisabled ? kDisabledTitleSuffix : "");
}

// Reads the record directly, so the caller must hold the task's lock.
void TitleTaskWindow(const TaskRecord* task) {
  TaskTitle title;
  FormatTaskTitle(task, title, sizeof title);
  GetTaskWindows().SetTaskWindowTitle(task->TaskWnd, title);
}

namespace {

// Frees a task that was never linked into the list: its masks, its own base
// sub-directory record (still empty) and the record itself.
Result DiscardUnlinkedTask(HWND owner, MemHandle handle, TaskRecord* task) {
  // The record began zero-filled, so a set that was never filled still has the handle 0 here.
  for (int set = IncludeSet; set <= ExcludeSet; ++set) {
    Result result = DeleteAllMasksStructs(owner, task, set);
    if (result != ResultOk) return result;
  }
  // BaseSubDir is 0 when the failure came before the base record was made. Freeing that single
  // block is enough only because nothing has been added below it yet.
  if (task->BaseSubDir != 0 &&
      FreeGlobalMemory(owner, task->BaseSubDir) != ResultOk)
    return ResultFatal;
  if (FreeGlobalMemory(owner, handle) != ResultOk) return ResultFatal;
  return ResultOk;
}

// Frees what a task owns (its tree, both mask sets, its window) before the
// record itself goes.
Result ReleaseTaskContents(HWND owner, TaskRecord* task) {
  // The caller keeps the record locked throughout and frees it afterwards. A failure returns at
  // once, with the later parts still in place.
  Result result = GetTaskTrees().ClearTree(owner, task);
  if (result != ResultOk) return result;
  for (int set = IncludeSet; set <= ExcludeSet; ++set) {
    result = DeleteAllMasksStructs(owner, task, set);
    if (result != ResultOk) return result;
  }
  GetTaskWindows().DestroyTaskWindow(task->TaskWnd);
  task->TaskWnd = nullptr;
  return ResultOk;
}

}  // namespace

// On success the caller must pair this with UnlockDefaultTask. The check for 0 comes first so that
// a missing default task is reported without a Ref tag.
Result LockDefaultTask(HWND owner, TaskRecord** task) {
  *task = nullptr;
  if (DefaultTask == 0) {
    ShowInternalMemoryError(owner, kLockingErrorText, nullptr);
    return ResultFatal;
  }
  return LockGlobalMemory(owner, "", DefaultTask, task);
}

Result UnlockDefaultTask(HWND owner) {
  // The handle table's unlock drops every lock, so a default task that
  // exists is never left locked; one that does not cannot be released.
  if (DefaultTask == 0) {
    ShowInternalMemoryError(owner, kReleaseErrorText, nullptr);
    return ResultFatal;
  }
  return UnlockGlobalMemory(owner, "", DefaultTask);
}

// Only the mask sets are released before the record: unlike a listed task, the default task has no
// tree or window cleared here.
Result DeleteDefaultTask(HWND owner) {
  TaskRecord* task = nullptr;
  Result result =
      LockGlobalMemory(owner, "DeleteDefaultTask (1)", DefaultTask, &task);
  if (result != ResultOk) return result;
  for (int set = IncludeSet; set <= ExcludeSet; ++set) {
    result = DeleteAllMasksStructs(owner, task, set);
    if (result != ResultOk) return result;
  }
  result = UnlockGlobalMemory(owner, "DeleteDefaultTask (2)", DefaultTask);
  if (result != ResultOk) return result;
  if (FreeGlobalMemory(owner, DefaultTask) != ResultOk) return ResultFatal;
  // The handle table reuses handles: a stale one would name another block.
  DefaultTask = 0;
  return ResultOk;
}

// Works on the default task's own lock and drops it at the end, so a caller must not hold that
// lock across the call. If copying the masks fails, the name and directories of the target have
// already been overwritten, while its dates and options have not.
Result CopyDefaultTask(HWND owner, TaskRecord* task) {
  TaskRecord* defaults = nullptr;
  Result result = LockDefaultTask(owner, &defaults);
  if (result != ResultOk) return result;
  std::memcpy(task->TaskName, defaults->TaskName, sizeof task->TaskName);
  std::memcpy(task->RecDir1, defaults->RecDir1, sizeof task->RecDir1);
  std::memcpy(task->RecDir2, defaults->RecDir2, sizeof task->RecDir2);
  result = CopyMasksSets(owner, defaults, task);
  if (result != ResultOk) {
    // After ResultFatal nothing more is unlocked. Running out of memory is survivable, so the
    // default task is released for later use and the first error is the one returned.
    if (result != ResultFatal) UnlockDefaultTask(owner);
    return result;
  }
  task->StartTimeLimit = defaults->StartTimeLimit;
  task->EndTimeLimit = defaults->EndTimeLimit;
  std::memcpy(task->Options, defaults->Options, sizeof task->Options);
  task->RememberLastRun = defaults->RememberLastRun;
  std::memset(task->FileCounts, 0, sizeof task->FileCounts);
  // Defaults whose base directories were refused are disabled: a task made
  // from them must not run on those bases either.
  if (defaults->TaskDisabled) task->TaskDisabled = 1;
  return UnlockDefaultTask(owner);
}

// The target also takes over the source's window, tree and list links, so a caller that wants a
// separate task must reset those fields itself, as AddTask does.
Result CopyTaskSettings(HWND owner, const TaskRecord* source,
                        TaskRecord* target) {
  // Copying a record onto itself would delete the masks it is to copy.
  if (source == target) return ResultOk;
  // The assignment below overwrites the target's mask handles with the source's. Say the target
  // has set 7 and the source set 3: without putting 7 back, CopyMasksSets would delete set 3,
  // which the source still uses, and set 7 would be lost.
  MemHandle masks[2] = {target->MaskList[IncludeSet],
                        target->MaskList[ExcludeSet]};
  *target = *source;
  target->MaskList[IncludeSet] = masks[IncludeSet];
  target->MaskList[ExcludeSet] = masks[ExcludeSet];
  return CopyMasksSets(owner, source, target);
}

// Window, tree, links and counters are left out of the comparison. The texts are compared up to
// their zero byte, so leftover bytes behind it do not count as a difference.
int TaskSettingsDiffer(const TaskRecord* a, const TaskRecord* b,
                       int masksChanged) {
  if (std::strcmp(a->TaskName, b->TaskName) != 0) return 1;
  if (std::strcmp(a->RecDir1, b->RecDir1) != 0) return 1;
  if (std::strcmp(a->RecDir2, b->RecDir2) != 0) return 1;
  if (a->TaskDisabled != b->TaskDisabled) return 1;
  if (a->RememberLastRun != b->RememberLastRun) return 1;
  if (masksChanged) return 1;
  if (a->StartTimeLimit != b->StartTimeLimit) return 1;
  if (a->EndTimeLimit != b->EndTimeLimit) return 1;
  for (int i = 0; i < OptionCount; ++i) {
    if (a->Options[i] != b->Options[i]) return 1;
  }
  return 0;
}

// Expects an empty list: RootTask is overwritten without looking at what it named before.
Result CreateRootTask(HWND owner) {
  MemHandle handle = 0;
  Result result = AllocGlobalMemory(owner, "CreateRootTask (1)",
                                    sizeof(TaskRecord), &handle);
  if (result != ResultOk) return result;
  TaskRecord* task = nullptr;
  result = LockGlobalMemory(owner, "CreateRootTask (2)", handle, &task);
  if (result != ResultOk) return result;

  result = GetTaskTrees().NewBaseSubDir(owner, "CreateRootTask (3)",
                                        &task->BaseSubDir);
  if (result == ResultOk) result = CopyDefaultTask(owner, task);
  if (result != ResultOk) {
    // Any failure but ResultFatal is undone by freeing the new record; the original code is
    // returned unless the cleanup itself fails.
    if (result == ResultFatal) return result;
    Result discarded = DiscardUnlinkedTask(owner, handle, task);
    return discarded == ResultOk ? result : discarded;
  }

  // The globals are set only after the record is complete, and RootTask already names it when its
  // window is created.
  TaskCount = 1;
  RootTask = handle;
  task->TaskWnd = GetTaskWindows().CreateTaskWindow(owner, handle,
                                                    task->TaskName);
  return UnlockGlobalMemory(owner, "CreateRootTask (4)", handle);
}

// The PrevTask of a following record is not changed, so the first task should be the last one
// left.
Result DeleteRootTask(HWND owner) {
  MemHandle handle = RootTask;
  TaskRecord* task = nullptr;
  Result result = LockGlobalMemory(owner, "DeleteRootTask (1)", handle, &task);
  if (result != ResultOk) return result;
  result = ReleaseTaskContents(owner, task);
  if (result != ResultOk) return result;
  MemHandle next = task->NextTask;
  result = UnlockGlobalMemory(owner, "DeleteRootTask (2)", handle);
  if (result != ResultOk) return result;
  if (FreeGlobalMemory(owner, handle) != ResultOk) return ResultFatal;
  // Handles are reused: RootTask must not keep naming the freed block.
  RootTask = next;
  // The count is unsigned, so taking 1 from 0 would wrap to 65535.
  if (TaskCount > 0) --TaskCount;
  return ResultOk;
}

// Needs an existing first task, because the search for the end of the list starts by locking
// RootTask.
Result AddTask(HWND owner, const AddTaskRequest* request, MemHandle* newTask) {
  *newTask = 0;
  if (TaskCount >= MaxTaskCount) return ResultStop;

  MemHandle handle = 0;
  Result result =
      AllocGlobalMemory(owner, "AddTask (1)", sizeof(TaskRecord), &handle);
  if (result != ResultOk) return result;
  TaskRecord* task = nullptr;
  result = LockGlobalMemory(owner, "AddTask (5)", handle, &task);
  if (result != ResultOk) return result;

  if (request->FromDefaults) {
    result = CopyDefaultTask(owner, task);
  } else {
    TaskRecord* source = nullptr;
    result = LockGlobalMemory(owner, "AddTask (6)", request->SourceTask,
                              &source);
    if (result != ResultOk) return result;
    result = CopyTaskSettings(owner, source, task);
    if (result == ResultFatal) return result;
    // Done even when the copy ran out of memory; that result is kept and handled below. This also
    // drops any lock the caller had on the source task.
    Result unlocked =
        UnlockGlobalMemory(owner, "AddTask (7)", request->SourceTask);
    if (unlocked != ResultOk) return unlocked;
    // The copy took the source's window, tree and links; none is the new
    // task's.
    task->TaskWnd = nullptr;
    // Must happen before the failure path below, or DiscardUnlinkedTask would free the base record
    // of the source task.
    task->BaseSubDir = 0;
    task->NextTask = 0;
    task->PrevTask = 0;
  }
  if (result == ResultOk) {
    static_assert(sizeof task->TaskName == sizeof request->TaskName);
    // Copies at most 20 characters and sets the 21st byte to zero, so the name is terminated
    // whatever the request holds. It replaces the name that came with the copied settings.
    std::memcpy(task->TaskName, request->TaskName, sizeof task->TaskName - 1);
    task->TaskName[sizeof task->TaskName - 1] = '\0';
    result = GetTaskTrees().NewBaseSubDir(owner, "AddTask", &task->BaseSubDir);
  }
  if (result != ResultOk) {
    if (result == ResultFatal) return result;
    Result discarded = DiscardUnlinkedTask(owner, handle, task);
    return discarded == ResultOk ? result : discarded;
  }

  // Linked only now that it has all it needs, so a failure above leaves the
  // list as it was.
  MemHandle last = RootTask;
  // Finds the record whose NextTask is 0, holding one list record locked at a time. With tasks A
  // and B, A is unlocked and passed over, B gets the new handle as NextTask, and last stays at B
  // for the back link.
  for (;;) {
    TaskRecord* link = nullptr;
    result = LockGlobalMemory(owner, "AddTask (2)", last, &link);
    if (result != ResultOk) return result;
    if (link->NextTask == 0) {
      link->NextTask = handle;
      result = UnlockGlobalMemory(owner, "AddTask (4)", last);
      if (result != ResultOk) return result;
      break;
    }
    MemHandle next = link->NextTask;
    result = UnlockGlobalMemory(owner, "AddTask (3)", last);
    if (result != ResultOk) return result;
    last = next;
  }
  task->PrevTask = last;

  // A copy of a disabled task is disabled too, and its title says so.
  TaskTitle title;
  FormatTaskTitle(task, title, sizeof title);
  task->TaskWnd = GetTaskWindows().CreateTaskWindow(owner, handle, title);
  *newTask = handle;
  result = UnlockGlobalMemory(owner, "AddTask (8)", handle);
  if (result != ResultOk) return result;
  ++TaskCount;
  return ResultOk;
}

// Joins the neighbours first: in A, B, C, deleting B sets C's PrevTask to A and A's NextTask to C.
// The record stays locked until its contents are released, because they are reached through it.
Result DeleteTask(HWND owner, MemHandle handle) {
  TaskRecord* task = nullptr;
  Result result = LockGlobalMemory(owner, "DeleteTask (1)", handle, &task);
  if (result != ResultOk) return result;
  MemHandle next = task->NextTask;
  MemHandle prev = task->PrevTask;

  if (next != 0) {
    TaskRecord* other = nullptr;
    result = LockGlobalMemory(owner, "DeleteTask (2)", next, &other);
    if (result != ResultOk) return result;
    other->PrevTask = prev;
    result = UnlockGlobalMemory(owner, "DeleteTask (3)", next);
    if (result != ResultOk) return result;
  }
  if (prev != 0) {
    TaskRecord* other = nullptr;
    result = LockGlobalMemory(owner, "DeleteTask (4)", prev, &other);
    if (result != ResultOk) return result;
    other->NextTask = next;
    result = UnlockGlobalMemory(owner, "DeleteTask (5)", prev);
    if (result != ResultOk) return result;
  } else {
    RootTask = next;
  }

  result = ReleaseTaskContents(owner, task);
  if (result != ResultOk) return result;
  result = UnlockGlobalMemory(owner, "DeleteTask (6)", handle);
  if (result != ResultOk) return result;
  if (FreeGlobalMemory(owner, handle) != ResultOk) return ResultFatal;
  // Reached only after the record is freed, so a failed deletion leaves the count as it was.
  --TaskCount;
  return ResultOk;
}

Result DeleteTasksBelowRoot(HWND owner) {
  // The lists name records that are about to be freed; a repaint in
  // between must find them empty.
  for (MemHandle handle = RootTask; handle != 0;) {
    TaskRecord* task = nullptr;
    Result result =
        LockGlobalMemory(owner, "DeleteTasksBelowRoot (5)", handle, &task);
    if (result != ResultOk) return result;
    HWND window = task->TaskWnd;
    MemHandle next = task->NextTask;
    result = UnlockGlobalMemory(owner, "DeleteTasksBelowRoot (6)", handle);
    if (result != ResultOk) return result;
    result = GetTaskWindows().ClearTaskWindowLists(window);
    if (result != ResultOk) return result;
    handle = next;
  }

  // The first record is reset rather than replaced, so RootTask and its window stay valid.
  TaskRecord* root = nullptr;
  Result result =
      LockGlobalMemory(owner, "DeleteTasksBelowRoot (1)", RootTask, &root);
  if (result != ResultOk) return result;
  MemHandle next = root->NextTask;

  result = GetTaskTrees().ResetTree(owner, root);
  if (result != ResultOk) return result;
  result = GetTaskTrees().DeleteFileRecords(owner);
  if (result != ResultOk) return result;
  for (int set = IncludeSet; set <= ExcludeSet; ++set) {
    result = DeleteAllMasksStructs(owner, root, set);
    if (result != ResultOk) return result;
  }
  result = CopyDefaultTask(owner, root);
  if (result != ResultOk) return result;
  // The task keeps its TaskDisabled, so its title must keep saying so.
  TitleTaskWindow(root);
  result = UnlockGlobalMemory(owner, "DeleteTasksBelowRoot (2)", RootTask);
  if (result != ResultOk) return result;

  while (next != 0) {
    TaskRecord* task = nullptr;
    result = LockGlobalMemory(owner, "DeleteTasksBelowRoot (3)", next, &task);
    if (result != ResultOk) return result;
    // Read before DeleteTask frees the record that holds it. The unlock comes before the deletion
    // too, since DeleteTask takes its own lock.
    MemHandle following = task->NextTask;
    result = UnlockGlobalMemory(owner, "DeleteTasksBelowRoot (4)", next);
    if (result != ResultOk) return result;
    result = DeleteTask(owner, next);
    if (result != ResultOk) return result;
    next = following;
  }
  TaskCount = 1;
  return ResultOk;
}

Result ResetAllTasks(HWND owner) {
  // The counters are zeroed only once the tree is reset. Any other result stops the walk, leaving
  // the remaining tasks as they were.
  const auto reset = [owner](TaskRecord& task, MemHandle) {
    const Result result = GetTaskTrees().ResetTree(owner, &task);
    if (result == ResultOk)
      std::memset(task.FileCounts, 0, sizeof task.FileCounts);
    return result;
  };
  return WalkRecordList(owner, "ResetAllTasks (1)", "ResetAllTasks (2)",
                        RootTask, &TaskRecord::NextTask, reset);
}

// Goes from the window to its info block and from there to the task. Success is never ResultOk, so
// callers must compare with ResultTaskDisabled and ResultTaskEnabled and treat other codes as
// failures.
Result IsTaskDisabled(HWND owner, HWND taskWnd) {
  MemHandle info = GetTaskWindows().TaskWindowInfo(taskWnd);
  TaskWndInfoHead* head = nullptr;
  Result result = LockGlobalMemory(owner, "IsTaskDisabled (1)", info, &head);
  if (result != ResultOk) return result;
  MemHandle handle = head->Task;
  TaskRecord* task = nullptr;
  result = LockGlobalMemory(owner, "IsTaskDisabled (2)", handle, &task);
  if (result != ResultOk) return result;
  // Taken while the record is locked, because its address is no longer valid after the unlock.
  bool disabled = task->TaskDisabled != 0;
  result = UnlockGlobalMemory(owner, "IsTaskDisabled (3)", handle);
  if (result != ResultOk) return result;
  result = UnlockGlobalMemory(owner, "IsTaskDisabled (4)", info);
  if (result != ResultOk) return result;
  return disabled ? ResultTaskDisabled : ResultTaskEnabled;
}

Result IsActiveTaskDisabled(HWND owner) {
  HWND active = GetTaskWindows().ActiveTaskWindow();
  if (active == nullptr) return ResultNoActiveTask;
  return IsTaskDisabled(owner, active);
}

Result InvertActiveTaskDisabledStatus(HWND owner) {
  HWND active = GetTaskWindows().ActiveTaskWindow();
  // Without a window there is no task to toggle, and nothing to report.
  if (active == nullptr) return ResultNoActiveTask;
  MemHandle info = GetTaskWindows().TaskWindowInfo(active);
  TaskWndInfoHead* head = nullptr;
  Result result = LockGlobalMemory(
      owner, "InvertActiveTaskDisabledStatus (1)", info, &head);
  if (result != ResultOk) return result;
  MemHandle handle = head->Task;
  TaskRecord* task = nullptr;
  result = LockGlobalMemory(owner, "InvertActiveTaskDisabledStatus (2)",
                            handle, &task);
  if (result != ResultOk) return result;
  // Any nonzero value becomes 0, so the field holds just 0 or 1 afterwards. The title is renewed
  // under the same lock, as it is built from the record.
  task->TaskDisabled = task->TaskDisabled == 0 ? 1 : 0;
  TitleTaskWindow(task);
  result = UnlockGlobalMemory(owner, "InvertActiveTaskDisabledStatus (3)",
                              handle);
  if (result != ResultOk) return result;
  return UnlockGlobalMemory(owner, "InvertActiveTaskDisabledStatus (4)", info);
}

// Any lock or unlock failure is turned into ResultFatal and ends the round.
Result MessageAllTaskWindows(HWND owner, UINT command) {
  MemHandle handle = RootTask;
  while (handle != 0) {
    TaskRecord* task = nullptr;
    Result result =
        LockGlobalMemory(owner, "MessageAllTaskWindows (1)", handle, &task);
    if (result != ResultOk) return ResultFatal;
    HWND window = task->TaskWnd;
    // Read before the command is sent, so the command may free its own task but must not free the
    // one after it.
    const MemHandle next = task->NextTask;
    result = UnlockGlobalMemory(owner, "MessageAllTaskWindows (2)", handle);
    if (result != ResultOk) return ResultFatal;
    // Sent after the unlock: the window locks the task itself, and an
    // unlock drops every lock.
    GetTaskWindows().SendTaskWindowCommand(window, command);
    handle = next;
  }
  return ResultOk;
}
